// Graphic: a UI node that draws a triangle stream — a colour, a material
// name, and three dirty marks (layout, vertices, material). Setting a mark
// runs the callbacks registered for it; a callback holds its component
// weakly: it runs while the component lives (disabled included) and is
// dropped once the component is destroyed. A colour change marks the
// vertices; setting an unchanged value marks nothing.
//
// After AfterFrame the canvas pass (CanvasQueue, CanvasPass.h) rebuilds
// every live graphic whose vertices are marked: PopulateMesh fills the
// stream, then each MeshEffect on the object, in component order, rewrites
// it. Marking the vertices puts the graphic on the pass's list of marked
// graphics, so a frame visits only those (and the graphics whose fields can
// change unseen, such as a text). A graphic joins the run's canvas pass and
// the UI pointer's list of graphics (UiPointerList, UiPointer.h) when
// created, and leaves that list when destroyed.
//
// MeshEffect: a component that rewrites its object's graphic's stream.
// Enabling or disabling one marks that graphic's vertices.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Values.h"
#include "platform/ui/VertexStream.h"

namespace engine {

class CanvasQueue;
class UiPointerList;

class MeshEffect : public Behaviour {
 public:
  // Rewrites `stream`, the graphic's triangles. Each effect checks itself
  // whether it is active (IsActive) and leaves the stream alone if not.
  virtual void ModifyMesh(VertexStream& stream) = 0;
  // Enabled and on an active object.
  bool IsActive() const;

 protected:
  void Enabled() override;
  void Disabled() override;
};

class Graphic : public Behaviour {
 public:
  enum class Mark { Layout, Vertices, Material };

  Color color;           // opaque white by default
  std::string material;  // material name ("" for the default)

  void SetColor(const Color& value);
  void SetMaterial(std::string value);
  // The selectable's state tint, kept apart from `color`; the vertices
  // carry color × tint.
  const Color& Tint() const { return tint_; }
  void SetTint(const Color& value);

  void SetLayoutDirty() { SetDirty(Mark::Layout); }
  void SetVerticesDirty() { SetDirty(Mark::Vertices); }
  void SetMaterialDirty() { SetDirty(Mark::Material); }
  bool IsVerticesDirty() const { return verticesDirty_; }

  // Runs `callback` whenever `mark` is set, while `holder` lives. Returns
  // an id for UnregisterDirtyCallback.
  int RegisterDirtyCallback(Mark mark, Component& holder, std::function<void()> callback);
  void UnregisterDirtyCallback(int id);

  // The triangles of the last rebuild, after the mesh effects.
  const std::vector<CanvasVertex>& BuiltMesh() const { return built_; }
  // Rebuilds now: PopulateMesh, then the object's mesh effects in order.
  void Rebuild();
  // The canvas pass: rebuilds if marked (or NeedsRebuild says so).
  void RebuildIfDirty();

 protected:
  // Fills `stream` with this graphic's triangles. The default draws the
  // rectangle of the object's RectLayout as two triangles.
  virtual void PopulateMesh(VertexStream& stream);
  // A subclass whose public fields can change unseen (a text written
  // directly) marks itself here; called by the canvas pass, every frame for
  // a class whose ChangesUnseen says so.
  virtual void CheckUnseenChanges() {}
  virtual bool ChangesUnseen() const { return false; }
  // The vertex colour: color × tint as bytes.
  Color32 VertexColor() const;
  void Created() override;
  void Destroyed() override;

 private:
  friend class CanvasQueue;
  friend class UiPointerList;
  struct DirtyCallback {
    int id;
    Mark mark;
    Ref<Component> holder;
    std::function<void()> callback;
    // Unregistered while marks ran: the marks begun before this serial still call it.
    std::uint64_t removedAt = 0;
  };
  void SetDirty(Mark mark);

  Color tint_;
  bool verticesDirty_ = true;
  int nextCallback_ = 1;
  // Each in a place of its own: a callback may register more while it runs.
  std::vector<std::unique_ptr<DirtyCallback>> callbacks_;
  int marking_ = 0;            // SetDirty calls running (callbacks may mark again)
  std::uint64_t markSerial_ = 0;
  std::uint64_t canvasOrder_ = 0;    // place in the canvas pass (1, 2, ... by creation); 0: not joined
  CanvasQueue* canvas_ = nullptr;    // the pass it joined (the run's service outlives the scene)
  bool canvasQueued_ = false;        // on the canvas pass's list of marked graphics
  UiPointerList* uiList_ = nullptr;  // the run's list of graphics it joined (outlives the scene too)
  std::size_t uiSlot_ = 0;           // index in that list
  bool graphicBefore_ = false;       // another graphic came before it on its object when it was created
  std::vector<CanvasVertex> built_;
};

}  // namespace engine
