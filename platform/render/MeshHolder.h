// Mesh and MeshHolder: an object's mesh, of which the system reads and
// writes only the first texture-coordinate set. The filter holds a shared
// mesh; taking its own mesh copies the shared one the first time, and the
// object shows its copy from then on.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Values.h"

namespace engine {

struct Mesh {
  std::vector<Vector2> uv;  // the first texture-coordinate set, one pair per vertex
};

class MeshHolder : public Component {
 public:
  MeshHolder() : shared_(std::make_shared<Mesh>()) {}

  // The shared mesh (nullptr when set to none).
  Mesh* SharedMesh() const { return shared_.get(); }
  void SetSharedMesh(std::shared_ptr<Mesh> mesh);
  // The object's own copy, made from the shared mesh when first taken;
  // nullptr when there is no mesh.
  Mesh* OwnMesh();
  // What the object shows: its own copy once taken, else the shared mesh.
  const Mesh* ShownMesh() const { return own_ ? own_.get() : shared_.get(); }

 private:
  std::shared_ptr<Mesh> shared_;
  std::unique_ptr<Mesh> own_;
};

}  // namespace engine
