// Registration of the canvas UI's component types.
#pragma once

namespace engine {

// Registers "Text", "Slider", "AlphaGroup", "RectLayout", "Image" and
// "Button", "Toggle", "Scrollbar" and "ScrollView" with their serialised fields.
void RegisterUiComponents();

}  // namespace engine
