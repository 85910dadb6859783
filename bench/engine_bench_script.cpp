// bench_engine's section: calls from Lua into exported members.
#include "bench/EngineBench.h"

namespace bench {

void RunScriptBenches(const EngineOptions& /*options*/) { PrintSection("calls from Lua into exported members: not measured yet"); }

}  // namespace bench
