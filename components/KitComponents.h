// Registration of the component kit's types with their scene fields.
#pragma once

namespace GamePlugin {

// Registers every kit component (once per process is enough; again replaces).
void RegisterKitComponents();

}  // namespace GamePlugin
