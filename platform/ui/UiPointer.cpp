// The UI pointer pass: hit test, hover chain, press, release, click,
// selection, drag and scroll, in that order within a frame.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Notify.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectLayout.h"

namespace engine {
namespace {

// The nearest object at or above `from` with a receiver of kind R, or nullptr.
template <class R>
SceneObject* NearestWith(SceneObject* from) {
  for (SceneObject* o = from; o; o = o->GetTransform().Parent() ? &o->GetTransform().Parent()->Owner() : nullptr) {
    if (o->Get<R>()) return o;
  }
  return nullptr;
}


// The topmost live graphic's object under `point`: the last in tree order.
SceneObject* TopmostAt(Vector2 point) {
  SceneObject* top = nullptr;
  Engine::Current().GetScene().ForEach([&](SceneObject& o) {
    if (!o.IsActiveInTree()) return;
    const Graphic* graphic = o.Get<Graphic>();
    const RectLayout* layout = o.Get<RectLayout>();
    if (graphic && graphic->IsEnabled() && layout && layout->CanvasRect().Contains(point)) top = &o;
  });
  return top;
}

std::vector<Ref<SceneObject>> ChainOf(SceneObject* hit) {
  std::vector<Ref<SceneObject>> chain;
  for (SceneObject* o = hit; o; o = o->GetTransform().Parent() ? &o->GetTransform().Parent()->Owner() : nullptr) {
    chain.emplace_back(o);
  }
  return chain;
}

bool Holds(const std::vector<Ref<SceneObject>>& chain, const Ref<SceneObject>& o) {
  return std::find(chain.begin(), chain.end(), o) != chain.end();
}

class UiPointerPass final : public EngineService {
 public:
  explicit UiPointerPass(Engine& engine)
      : engine_(engine), passId_(engine.JoinPass("pointer", [this] { Run(); })) {}
  ~UiPointerPass() override { engine_.LeavePass(passId_); }

 private:
  void Run() {
    const PointerPosition p = Input::Pointer();
    const Vector2 now{p.x, p.y};
    event_.delta = {now.x - event_.position.x, now.y - event_.position.y};
    event_.position = now;
    event_.scrollDelta = Input::MouseWheel();
    SceneObject* hit = TopmostAt(now);
    RunHover(hit);
    if (Input::WentDown(PointerButton::Left)) RunPress(hit);
    if (Input::IsHeld(PointerButton::Left)) RunDrag();
    if (Input::WentUp(PointerButton::Left)) RunRelease(hit);
    if (event_.scrollDelta != 0) {
      NotifyEach<ScrollReceiver>(NearestWith<ScrollReceiver>(hit), [this](ScrollReceiver& r) { r.Scrolled(event_); });
    }
  }

  void RunHover(SceneObject* hit) {
    const std::vector<Ref<SceneObject>> chain = ChainOf(hit);
    for (const Ref<SceneObject>& old : hovered_) {
      if (!Holds(chain, old)) NotifyEach<PointerExitReceiver>(old.Get(), [this](auto& r) { r.PointerExited(event_); });
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      if (!Holds(hovered_, *it)) NotifyEach<PointerEnterReceiver>(it->Get(), [this](auto& r) { r.PointerEntered(event_); });
    }
    hovered_ = chain;
  }

  void RunPress(SceneObject* hit) {
    event_.pressPosition = event_.position;
    event_.dragging = false;
    SceneObject* pressed = NearestWith<PointerPressReceiver>(hit);
    event_.pressed = pressed ? pressed : NearestWith<PointerClickReceiver>(hit);
    clickTarget_ = NearestWith<PointerClickReceiver>(hit);
    dragTarget_ = NearestWith<DragReceiver>(hit);
    Select(NearestWith<SelectReceiver>(hit));
    NotifyEach<PointerPressReceiver>(pressed, [this](auto& r) { r.PointerPressed(event_); });
  }

  void Select(SceneObject* next) {
    if (Ref<SceneObject>(next) == selected_) return;
    NotifyEach<SelectReceiver>(selected_.Get(), [](SelectReceiver& r) { r.Deselected(); });
    selected_ = next;
    NotifyEach<SelectReceiver>(next, [](SelectReceiver& r) { r.Selected(); });
  }

  void RunDrag() {
    if (!dragTarget_) return;
    if (!event_.dragging) {
      const float dx = event_.position.x - event_.pressPosition.x, dy = event_.position.y - event_.pressPosition.y;
      if (std::sqrt(dx * dx + dy * dy) < kDragThreshold) return;
      event_.dragging = true;
      NotifyEach<DragReceiver>(dragTarget_.Get(), [this](DragReceiver& r) { r.DragBegan(event_); });
      return;
    }
    NotifyEach<DragReceiver>(dragTarget_.Get(), [this](DragReceiver& r) { r.Dragged(event_); });
  }

  void RunRelease(SceneObject* hit) {
    NotifyEach<PointerReleaseReceiver>(event_.pressed.Get(), [this](auto& r) { r.PointerReleased(event_); });
    if (clickTarget_ && Ref<SceneObject>(NearestWith<PointerClickReceiver>(hit)) == clickTarget_) {
      NotifyEach<PointerClickReceiver>(clickTarget_.Get(), [this](auto& r) { r.PointerClicked(event_); });
    }
    if (event_.dragging) NotifyEach<DragReceiver>(dragTarget_.Get(), [this](DragReceiver& r) { r.DragEnded(event_); });
    event_.dragging = false;
    event_.pressed = nullptr;
    clickTarget_ = nullptr;
    dragTarget_ = nullptr;
  }

  Engine& engine_;
  int passId_;
  PointerEvent event_;
  std::vector<Ref<SceneObject>> hovered_;
  Ref<SceneObject> clickTarget_;
  Ref<SceneObject> dragTarget_;
  Ref<SceneObject> selected_;
};

}  // namespace

void StartUiPointerPass() { Engine::Current().Service<UiPointerPass>(); }

}  // namespace engine
