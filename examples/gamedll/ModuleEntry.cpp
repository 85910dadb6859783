// The sample game module's entry point: registers its component types.
#include "examples/gamedll/MainBehaviour.h"
#include "platform/hotupdate/ModuleTypes.h"

extern "C" void startshell_register_module_types(engine::hotupdate::ModuleTypes& types) {
  types.Register<GameDll::MainBehaviour>(std::string(GameDll::MainBehaviour::kTypeName));
}
