// The UI pointer's two per-run services (UiPointer.cpp); the events they
// send are in PointerEvents.h.
//
// UiPointerList: the run's graphics, kept by their creation and destruction
// (a graphic joins when created and leaves when destroyed), and the topmost
// of them under a point. Made by the run's first graphic.
//
// UiPointerPass: the UiPointer frame pass: hit test over the list, hover
// chain, press, release, click, selection, drag and scroll, in that order
// within a frame. Made by the run's first pointer receiver (ScrollView,
// Selectable, ...), so a run with graphics and no receiver runs no pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/engine/FramePass.h"
#include "platform/engine/IndexedList.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Values.h"
#include "platform/ui/PointerEvents.h"

namespace engine {

class Graphic;
class RectLayout;
class SceneObject;

class UiPointerList final : public EngineService {
 public:
  explicit UiPointerList(Engine& /*engine*/) {}

  void Add(Graphic& graphic);
  void Remove(Graphic& graphic);

  // The topmost live graphic's object under `point`: the last in tree order
  // (depth first, the top of the scene in order, parents before children)
  // among the objects whose first graphic is enabled and whose layout's
  // rectangle holds the point.
  SceneObject* TopmostAt(Vector2 point);

 private:
  // What the list keeps of each graphic: its object's layout, as last found.
  struct Seen {
    Ref<RectLayout> layout;
  };
  // Beyond this many hits one walk over the scene orders them.
  static constexpr std::size_t kPairwiseHits = 16;

  static const RectLayout* LayoutOf(const Ref<Graphic>& ref, Seen& seen);
  // Whether `a` comes after `b` in tree order.
  bool After(SceneObject* a, SceneObject* b);
  SceneObject* LastInSceneOrder();

  IndexedList<Graphic, Seen> graphics_;
  std::vector<SceneObject*> hits_;
  std::vector<SceneObject*> pathA_, pathB_;
};

class UiPointerPass final : public PassService {
 public:
  explicit UiPointerPass(Engine& engine) : PassService(engine, FramePass::UiPointer) {}

 private:
  void RunPass() override;
  void RunHover(SceneObject* hit);
  void RunPress(SceneObject* hit);
  void Select(SceneObject* next);
  void RunDrag();
  void RunRelease(SceneObject* hit);

  PointerEvent event_;
  std::vector<Ref<SceneObject>> hovered_;
  Ref<SceneObject> clickTarget_;
  Ref<SceneObject> dragTarget_;
  Ref<SceneObject> selected_;
};

}  // namespace engine
