// The render layer's registrations (RenderComponents.cpp): the scene names
// and fields of its component types.
#pragma once

namespace engine {

// Registers "Camera", "BoxCollider", "Renderer", "MeshHolder", "Animation"
// and "ParticleSystem" with their scene fields.
void RegisterRenderComponents();

}  // namespace engine
