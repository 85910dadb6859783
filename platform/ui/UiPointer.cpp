// The UI pointer's list of graphics and its pass: hit test, hover chain,
// press, release, click, selection, drag and scroll, in that order within a
// frame.
//
// The hit test goes over the run's graphics (a list kept by their creation
// and destruction), not the scene: each rectangle is computed once a frame from
// its parent's, and only the few graphics under the pointer are put in tree
// order.
#include "platform/ui/UiPointer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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
  for (SceneObject* o = from; o; o = o->GetTransform().ParentObject()) {
    if (o->Get<R>()) return o;
  }
  return nullptr;
}

// `o` and its parents, the top of the scene first.
void PathOf(SceneObject* o, std::vector<SceneObject*>& path) {
  path.clear();
  for (; o; o = o->GetTransform().ParentObject()) path.push_back(o);
  std::reverse(path.begin(), path.end());
}

}  // namespace

// ---- the list of graphics ---------------------------------------------------

void UiPointerList::Add(Graphic& graphic) {
  for (std::size_t i = 0; i < graphic.Owner().ComponentCount(); ++i) {
    Component& c = graphic.Owner().ComponentAt(i);
    if (&c == &graphic) break;
    if (!c.IsDestroyed() && dynamic_cast<Graphic*>(&c)) graphic.graphicBefore_ = true;
  }
  graphic.uiList_ = this;
  graphics_.Add(graphic, graphic.uiSlot_);
}

void UiPointerList::Remove(Graphic& graphic) { graphics_.Remove(graphic, graphic.uiSlot_); }

// The graphic's object's layout (the first layout of an object stays first
// until it is destroyed). Inline: the hit test asks it for every graphic.
inline const RectLayout* UiPointerList::LayoutOf(const Ref<Graphic>& ref, Seen& seen) {
  if (const RectLayout* layout = seen.layout.Get(); layout && !layout->IsDestroyed()) return layout;
  Graphic* graphic = ref.Get();
  RectLayout* found = graphic ? graphic->Owner().Get<RectLayout>() : nullptr;
  seen.layout = found;
  return found;
}

SceneObject* UiPointerList::TopmostAt(Vector2 point) {
  static std::uint64_t serials = 0;  // one count for the process: a layout's memo never meets an old serial
  const std::uint64_t serial = ++serials;
  hits_.clear();
  graphics_.ForEachEntry([&](const Ref<Graphic>& ref, Seen& seen) {
    // The rectangle first, without the graphic: most graphics are not under the pointer.
    const RectLayout* layout = LayoutOf(ref, seen);
    if (!layout || !layout->CanvasRectOnce(serial).Contains(point)) return;
    Graphic* graphic = ref.Get();
    if (!graphic || !graphic->IsLive()) return;
    if (graphic->graphicBefore_ && graphic->Owner().Get<Graphic>() != graphic) return;
    hits_.push_back(&graphic->Owner());
  });
  if (hits_.size() > kPairwiseHits) return LastInSceneOrder();
  SceneObject* top = nullptr;
  for (SceneObject* hit : hits_) {
    if (!top || After(hit, top)) top = hit;
  }
  return top;
}

bool UiPointerList::After(SceneObject* a, SceneObject* b) {
  PathOf(a, pathA_);
  PathOf(b, pathB_);
  std::size_t d = 0;
  while (d < pathA_.size() && d < pathB_.size() && pathA_[d] == pathB_[d]) ++d;
  if (d == pathB_.size()) return true;   // b holds a
  if (d == pathA_.size()) return false;  // a holds b
  return pathA_[d]->GetTransform().IndexInParent() > pathB_[d]->GetTransform().IndexInParent();
}

SceneObject* UiPointerList::LastInSceneOrder() {
  std::sort(hits_.begin(), hits_.end());
  SceneObject* last = nullptr;
  Engine::Current().GetScene().ForEach([&](SceneObject& o) {
    if (std::binary_search(hits_.begin(), hits_.end(), &o)) last = &o;
  });
  return last;
}

// ---- the pass ---------------------------------------------------------------

UiPointerReceiver::UiPointerReceiver() {
  if (Engine* engine = Engine::CurrentOrNull()) engine->Service<UiPointerPass>();
}

namespace {

std::vector<Ref<SceneObject>> ChainOf(SceneObject* hit) {
  std::vector<Ref<SceneObject>> chain;
  for (SceneObject* o = hit; o; o = o->GetTransform().ParentObject()) {
    chain.emplace_back(o);
  }
  return chain;
}

bool Holds(const std::vector<Ref<SceneObject>>& chain, const Ref<SceneObject>& o) {
  return std::find(chain.begin(), chain.end(), o) != chain.end();
}

}  // namespace

void UiPointerPass::RunPass() {
  const PointerPosition p = Input::Pointer();
  const Vector2 now{p.x, p.y};
  event_.delta = {now.x - event_.position.x, now.y - event_.position.y};
  event_.position = now;
  event_.scrollDelta = Input::MouseWheel();
  UiPointerList* graphics = Engine::Current().FindService<UiPointerList>();
  SceneObject* hit = graphics ? graphics->TopmostAt(now) : nullptr;
  RunHover(hit);
  if (Input::WentDown(PointerButton::Left)) RunPress(hit);
  if (Input::IsHeld(PointerButton::Left)) RunDrag();
  if (Input::WentUp(PointerButton::Left)) RunRelease(hit);
  if (event_.scrollDelta != 0) {
    NotifyEach<ScrollReceiver>(NearestWith<ScrollReceiver>(hit), [this](ScrollReceiver& r) { r.Scrolled(event_); });
  }
}

void UiPointerPass::RunHover(SceneObject* hit) {
  const std::vector<Ref<SceneObject>> chain = ChainOf(hit);
  for (const Ref<SceneObject>& old : hovered_) {
    if (!Holds(chain, old)) NotifyEach<PointerExitReceiver>(old.Get(), [this](auto& r) { r.PointerExited(event_); });
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!Holds(hovered_, *it)) NotifyEach<PointerEnterReceiver>(it->Get(), [this](auto& r) { r.PointerEntered(event_); });
  }
  hovered_ = chain;
}

void UiPointerPass::RunPress(SceneObject* hit) {
  event_.pressPosition = event_.position;
  event_.dragging = false;
  SceneObject* pressed = NearestWith<PointerPressReceiver>(hit);
  event_.pressed = pressed ? pressed : NearestWith<PointerClickReceiver>(hit);
  clickTarget_ = NearestWith<PointerClickReceiver>(hit);
  dragTarget_ = NearestWith<DragReceiver>(hit);
  Select(NearestWith<SelectReceiver>(hit));
  NotifyEach<PointerPressReceiver>(pressed, [this](auto& r) { r.PointerPressed(event_); });
}

void UiPointerPass::Select(SceneObject* next) {
  if (Ref<SceneObject>(next) == selected_) return;
  NotifyEach<SelectReceiver>(selected_.Get(), [](SelectReceiver& r) { r.Deselected(); });
  selected_ = next;
  NotifyEach<SelectReceiver>(next, [](SelectReceiver& r) { r.Selected(); });
}

void UiPointerPass::RunDrag() {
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

void UiPointerPass::RunRelease(SceneObject* hit) {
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

}  // namespace engine
