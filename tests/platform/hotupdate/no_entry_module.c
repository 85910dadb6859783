/* A loadable shared object without the game module entry point. */
int startshell_test_module_answer(void) { return 42; }
