// ScrollRectPage: a vertical paged scroll view. Init builds one container
// per page (the scene's content is "page_0", clones of it the others); the
// view asks the fill callback for a page's items when its container is
// empty and the page is about to be seen, and keeps items only on the
// current page and its two neighbours. The page changes by a drag that ends
// more than 10 units from rest, the wheel, the up and down arrow keys, or
// GoToPage. An onePageCount below 1 logs an error and counts as no items.
//
// ScrollRectForDragCallback: a scroll view that calls m_callback after its
// own handling of every end of drag and every scroll.
#pragma once

#include <vector>

#include "platform/engine/Callback.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/ScrollView.h"

class ScrollRectPage : public engine::ScrollView {
 public:
  float pageSpacing = 0;
  engine::Callback<double> onSelectPage{"ScrollRectPage.onSelectPage"};

  int nodeCount() const { return nodeCount_; }
  int onePageCount() const { return onePageCount_; }
  int pageCount() const { return pageCount_; }
  int currPageNum() const { return currPageNum_; }
  // The page containers, in page order (empty before Init and after Clear).
  std::size_t ContainerCount() const { return contentList.size(); }
  engine::RectLayout* Container(std::size_t page) const { return contentList.at(page).Get(); }

  void Init(int nodeCount, int onePageCount, const engine::Callback<double>& onCreatePageNodes);
  void GoToPage(int pageNum);
  void Clear();
  void ClearNodes();
  // Detaches every child of `trans` at once, then destroys them, last first.
  static void SafeDestroyObjectChildren(engine::Transform* trans);

  void DragEnded(const engine::PointerEvent& event) override;

 protected:
  void Frame() override;

 private:
  engine::Routine DelayCoroutine();
  engine::Routine DelayMovementType();
  int ClampPage(int page) const;
  // Asks for page `page`'s items when its container is empty.
  void FillIfEmpty(int page);
  void LayOutPages();

  int nodeCount_ = 0;
  int onePageCount_ = 0;
  int pageCount_ = 0;
  int currPageNum_ = 0;
  engine::Callback<double> onCreatePageNodes{"ScrollRectPage.onCreatePageNodes"};
  std::vector<engine::Ref<engine::RectLayout>> contentList;
};

class ScrollRectForDragCallback : public engine::ScrollView {
 public:
  engine::Callback<> m_callback{"ScrollRectForDragCallback.m_callback"};

  void DragEnded(const engine::PointerEvent& event) override;
  void Scrolled(const engine::PointerEvent& event) override;
};
