/*
 * Holds a shared mesh and copies it on demand.
 */
#include "platform/render/MeshFilter.h"

namespace engine {

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
  shared_ = std::move(mesh);
  // Otherwise OwnMesh would keep returning the old copy.
  own_.reset();
}

Mesh* MeshFilter::OwnMesh() {
  if (!own_ && shared_) own_ = std::make_unique<Mesh>(*shared_);
  return own_.get();
}

}  // namespace engine
