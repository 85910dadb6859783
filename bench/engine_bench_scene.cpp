// bench_engine's section: the frame step, tween handles, spawning and cloning.
#include "bench/EngineBench.h"

namespace bench {

void RunSceneBenches(const EngineOptions& /*options*/) { PrintSection("the frame step, tween handles, spawning and cloning: not measured yet"); }

}  // namespace bench
