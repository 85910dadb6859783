/* A shared object with the game module entry point that needs a symbol no
   program defines, so that loading it with every symbol resolved fails. */
void startshell_test_symbol_nobody_defines(void);

void startshell_register_module_types(void* types) {
  (void)types;
  startshell_test_symbol_nobody_defines();
}
