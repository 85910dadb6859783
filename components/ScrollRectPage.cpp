// Paged scroll view: containers, page changes, delayed fills and the
// per-frame stacking of pages; page counts in 32-bit float.
#include "components/ScrollRectPage.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/assets/Template.h"
#include "platform/engine/ErrorText.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

// Clear must run first: it still needs the old contentList to remove the old pages and to point
// content back at page_0, from which the new pages are cloned.
void ScrollRectPage::Init(int nodeCount, int onePageCount, const engine::Callback<double>& fill) {
  Clear();
  onePageCount_ = onePageCount;
  nodeCount_ = nodeCount;
  onCreatePageNodes = fill;
  if (onePageCount < 1) {
    engine::LogError(engine::ErrorText("KIT", engine::SceneObject::Describe(&Owner()),
                                       "ScrollRectPage.Init: " + std::to_string(onePageCount) +
                                           " items a page, at least 1 expected; showing no items"));
    pageCount_ = 0;
  } else {
    // Rounds up so that a partly filled last page counts: 10 items at 4 a page give 2.5, hence 3
    // pages. Even with 0 pages, page_0 stays in contentList.
    pageCount_ = static_cast<int>(std::ceil(static_cast<float>(nodeCount) / static_cast<float>(onePageCount)));
  }
  contentList.clear();
  engine::RectLayout* first = content.Get();
  if (first) {
    first->Owner().SetName("page_0");
    contentList.emplace_back(first);
    engine::SceneObject* parent = first->Owner().GetTransform().ParentObject();
    for (int i = 1; i < pageCount_; ++i) {
      engine::SceneObject& copy = engine::Clone(first->Owner(), parent);
      copy.SetName("page_" + std::to_string(i));
      contentList.emplace_back(copy.Get<engine::RectLayout>());
    }
  }
  // Drops delayed work of an earlier Init, such as a pending switch to Clamped that would
  // otherwise reach a longer list. It has to come before the routines started below.
  StopAllRoutines();
  if (pageCount_ <= 1) {
    StartRoutine(DelayMovementType());
  } else {
    movementType = MovementType::Elastic;
  }
  GoToPage(0);
}

// Needs a non-empty contentList, since std::clamp is undefined when the upper bound is -1. The
// callers check this first.
int ScrollRectPage::ClampPage(int page) const {
  return std::clamp(page, 0, static_cast<int>(contentList.size()) - 1);
}

// Having no children is the only sign of an unfilled page, so a page that the callback leaves
// empty is asked for again. The page index is zero-based and must be in range.
void ScrollRectPage::FillIfEmpty(int page) {
  engine::RectLayout* container = contentList[static_cast<std::size_t>(page)].Get();
  if (container && container->Owner().GetTransform().CountChildren() == 0 && !onCreatePageNodes.Empty()) {
    onCreatePageNodes.Invoke(static_cast<double>(page));
  }
}

// Out-of-range numbers land on the first or last page, and onSelectPage is called even when the
// page stays the same.
void ScrollRectPage::GoToPage(int pageNum) {
  if (contentList.empty()) return;
  pageNum = ClampPage(pageNum);
  currPageNum_ = pageNum;
  content = contentList[static_cast<std::size_t>(pageNum)];
  for (std::size_t i = 0; i < contentList.size(); ++i) {
    // On page 5, pages 4, 5 and 6 keep their items and the others are emptied.
    if (std::abs(pageNum - static_cast<int>(i)) < 2) continue;
    if (engine::RectLayout* container = contentList[i].Get()) SafeDestroyObjectChildren(&container->Owner().GetTransform());
  }
  FillIfEmpty(pageNum);
  if (!onSelectPage.Empty()) onSelectPage.Invoke(static_cast<double>(pageNum));
  StartRoutine(DelayCoroutine());
}

// Earlier runs are not stopped by a later page change. Each reads currPageNum_ after its wait, so
// it fills around the page current by then, and filled pages are skipped. At page 0 the offsets -1
// and 0 both clamp to page 0.
engine::Routine ScrollRectPage::DelayCoroutine() {
  co_await engine::Seconds{0.3f};
  if (contentList.empty()) co_return;
  for (int offset : {-1, 0, 1}) {
    if (contentList.empty()) co_return;  // a fill may clear the view
    FillIfEmpty(ClampPage(currPageNum_ + offset));
  }
}

engine::Routine ScrollRectPage::DelayMovementType() {
  co_await engine::Seconds{1};
  movementType = MovementType::Clamped;
}

// Only the first container survives, emptied, as the source for the next Init. The page counts and
// currPageNum_ keep their last values.
void ScrollRectPage::Clear() {
  ClearNodes();
  if (contentList.empty()) return;
  content = contentList.front();
  for (std::size_t i = 1; i < contentList.size(); ++i) {
    engine::RectLayout* container = contentList[i].Get();
    if (!container) continue;
    // Destruction is delayed, so the new name keeps this container from sharing a "page_" name
    // with one that Init creates meanwhile.
    container->Owner().SetName("destroy");
    engine::SceneObject::Destroy(container->Owner(), 0.01f);
  }
  contentList.clear();
}

void ScrollRectPage::ClearNodes() {
  for (const engine::Ref<engine::RectLayout>& container : contentList) {
    if (container) SafeDestroyObjectChildren(&container->Owner().GetTransform());
  }
}

// The children are recorded before detaching, which empties the list being read. Detaching brings
// the child count to 0 immediately, so FillIfEmpty can refill the container without waiting for
// the destruction.
void ScrollRectPage::SafeDestroyObjectChildren(engine::Transform* trans) {
  if (!trans) return;
  std::vector<engine::Ref<engine::SceneObject>> children;
  for (std::size_t i = 0; i < trans->CountChildren(); ++i) {
    engine::SceneObject& child = trans->Child(i).Owner();
    if (!child.IsDestroyed()) children.emplace_back(&child);
  }
  trans->DetachChildren();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (engine::SceneObject* child = it->Get()) engine::SceneObject::Destroy(*child);
  }
}

// Stacks the other pages around wherever the current one is, so they move along with a drag. With
// height 600, spacing 20 and page 2 current, page 1 sits 620 above it and page 3 sits 620 below.
void ScrollRectPage::LayOutPages() {
  engine::RectLayout* current = content.Get();
  if (!current) return;
  const engine::Vector3 at = current->LocalPosition();
  const float h = current->sizeDelta.y;
  for (std::size_t i = 0; i < contentList.size(); ++i) {
    engine::RectLayout* container = contentList[i].Get();
    if (!container || container == current) continue;
    const float step = (h + pageSpacing) * static_cast<float>(currPageNum_ - static_cast<int>(i));
    container->SetLocalPosition({at.x, at.y + step, at.z});
  }
}

void ScrollRectPage::Frame() {
  if (!content) return;
  LayOutPages();
  const float wheel = engine::Input::MouseWheel();
  // Wheel movement of 0.001 or less is ignored; a positive value goes to the previous page.
  if (std::abs(wheel) > 0.001f) GoToPage(wheel > 0 ? currPageNum_ - 1 : currPageNum_ + 1);
  if (engine::Input::WentUp(engine::Key::UpArrow)) {
    GoToPage(currPageNum_ - 1);
  } else if (engine::Input::WentUp(engine::Key::DownArrow)) {
    GoToPage(currPageNum_ + 1);
  }
}

void ScrollRectPage::DragEnded(const engine::PointerEvent& event) {
  ScrollView::DragEnded(event);
  engine::RectLayout* current = content.Get();
  if (!current) return;
  const float y = current->LocalPosition().y;
  // Content pulled up to y 15 goes to the next page, and -15 to the previous one. From -10 to 10
  // the page stays, but GoToPage still runs and reports it.
  if (y > 10) {
    GoToPage(currPageNum_ + 1);
  } else if (y < -10) {
    GoToPage(currPageNum_ - 1);
  } else {
    GoToPage(currPageNum_);
  }
}

void ScrollRectForDragCallback::DragEnded(const engine::PointerEvent& event) {
  ScrollView::DragEnded(event);
  if (!m_callback.Empty()) m_callback.Invoke();
}

void ScrollRectForDragCallback::Scrolled(const engine::PointerEvent& event) {
  ScrollView::Scrolled(event);
  if (!m_callback.Empty()) m_callback.Invoke();
}
