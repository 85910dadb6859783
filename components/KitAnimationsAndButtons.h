// Registration of the render kit: the texture, image, cursor and particle
// animation components and the button helpers, with their scene fields.
#pragma once

namespace GamePlugin {

void RegisterKitAnimationsAndButtons();

}  // namespace GamePlugin
