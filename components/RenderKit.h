// Registration of the kit's button helpers and its texture, image, cursor
// and particle animation components with their scene fields.
#pragma once

namespace GamePlugin {

void RegisterRenderKitComponents();

}  // namespace GamePlugin
