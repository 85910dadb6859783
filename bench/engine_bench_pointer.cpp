// bench_engine's section: colliders, their teardown, the UI pointer, the canvas.
#include "bench/EngineBench.h"

namespace bench {

void RunPointerBenches(const EngineOptions& /*options*/) { PrintSection("colliders, their teardown, the UI pointer, the canvas: not measured yet"); }

}  // namespace bench
