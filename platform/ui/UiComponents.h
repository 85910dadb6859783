// Registration of the canvas UI's component types.
#pragma once

namespace engine {

// Registers "Text" and "Slider".
void RegisterUiComponents();

}  // namespace engine
