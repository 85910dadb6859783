/*
 * Switches between a shared mesh and a private copy.
 */
#include "platform/render/MeshHolder.h"

namespace engine {

void MeshHolder::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
  shared_ = std::move(mesh);
  // Otherwise ShownMesh would still show the old copy.
  own_.reset();
}

Mesh* MeshHolder::OwnMesh() {
  if (!own_ && shared_) own_ = std::make_unique<Mesh>(*shared_);
  return own_.get();
}

}  // namespace engine
