// The paged scroll view: containers, clamping, far pages emptied, delayed
// fills, drag ends, wheel and keys, Clear, and the movement switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/ScrollRectPage.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/RectLayout.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::SceneObject;

// Drives a paged scroll view, and a scroll view with a callback, through a test scene one fixed
// frame at a time. PageScene builds a 100 × 100 view, and its fill callback notes the page asked
// for and, while `fills` is set, puts one item into that page's container. The tests then compare
// `asked`, `selected` and the container contents after a counted number of frames. Init has to
// come before paging, since GoToPage has no effect without containers. A frame of 1/16 s is exact
// in binary, so 16 of them make exactly 1 s.
constexpr double kFrame = 1.0 / 16.0;

// Both callbacks capture `this`, so a PageScene must stay where it was built; a copy or move would
// leave them writing into the old object.
struct PageScene {
  PageScene() {
    SceneObject& view = SceneObject::Create("View");
    view.Add<engine::RectLayout>().sizeDelta = {100, 100};
    SceneObject& content = SceneObject::Create("Content", &view);
    content.Add<engine::RectLayout>().sizeDelta = {100, 100};
    page = &view.Add<ScrollRectPage>();
    page->content = content.Get<engine::RectLayout>();
    page->movementType = engine::ScrollView::MovementType::Unrestricted;
    page->onSelectPage.Add([this](double p) { selected.push_back(static_cast<int>(p)); });
    fill.Add([this](double p) {
      asked.push_back(static_cast<int>(p));
      // The item is what marks a page as filled: with `fills` off the container stays empty and
      // the same page is asked for again.
      if (fills) SceneObject::Create("item", &page->Container(static_cast<std::size_t>(p))->Owner());
    });
    scene.Step(1, kFrame);
  }
  std::size_t Items(std::size_t p) const { return page->Container(p)->Owner().GetTransform().CountChildren(); }

  testing_support::TestScene scene;
  ScrollRectPage* page = nullptr;
  engine::Callback<double> fill;
  bool fills = true;
  std::vector<int> asked;
  std::vector<int> selected;
};

// Ten items at 4 to a page need 3 pages. The neighbour's fill comes more than 0.25 s and at most
// 0.3125 s after Init, and page 2, two pages away, is not asked for in that time.
TEST(ScrollRectPageTest, InitBuildsAContainerPerPageAsksForPageZeroNowAndItsNeighbourLater) {
  PageScene s;
  s.page->Init(10, 4, s.fill);
  EXPECT_EQ(s.page->pageCount(), 3);
  ASSERT_EQ(s.page->ContainerCount(), 3u);
  EXPECT_EQ(s.page->Container(0)->Owner().Name(), "page_0");
  EXPECT_EQ(s.page->Container(2)->Owner().Name(), "page_2");
  EXPECT_EQ(s.page->movementType, engine::ScrollView::MovementType::Elastic);
  EXPECT_EQ(s.asked, std::vector<int>{0});
  s.scene.Step(4, kFrame);  // 0.25 s
  EXPECT_EQ(s.asked, std::vector<int>{0});
  s.scene.Step(1, kFrame);  // 0.3125 s
  EXPECT_EQ(s.asked, (std::vector<int>{0, 1}));
  // Later pages stand below the current one, a page height apart.
  EXPECT_FLOAT_EQ(s.page->Container(2)->anchoredPosition.y, -200);
}

TEST(ScrollRectPageTest, PagesClampToTheContainersAndFarPagesAreEmptied) {
  PageScene s;
  s.page->Init(24, 4, s.fill);  // 6 pages
  // 0.375 s is long enough for the delayed fill of the neighbour to run before the next move.
  s.scene.Step(6, kFrame);
  s.page->GoToPage(1);
  s.scene.Step(6, kFrame);
  for (std::size_t p : {0u, 1u, 2u}) EXPECT_EQ(s.Items(p), 1u) << p;
  // Emptying happens inside the call, with no frame in between. Seen from page 3, pages 0 and 1
  // are 3 and 2 away and lose their items, page 2 is 1 away and keeps its single item, and page 3
  // is filled at once.
  s.page->GoToPage(3);
  EXPECT_EQ(s.Items(0), 0u);
  EXPECT_EQ(s.Items(1), 0u);
  EXPECT_EQ(s.Items(2), 1u);
  EXPECT_EQ(s.Items(3), 1u);
  s.selected.clear();
  s.page->GoToPage(7);
  EXPECT_EQ(s.page->currPageNum(), 5);
  s.page->GoToPage(-3);
  EXPECT_EQ(s.page->currPageNum(), 0);
  // The listener hears the clamped number, not the one passed in: with 6 pages, 7 arrives as 5 and
  // −3 as 0.
  EXPECT_EQ(s.selected, (std::vector<int>{5, 0}));
}

TEST(ScrollRectPageTest, AtPageZeroAnUnfilledPageIsAskedAgainByTheDelayedFill) {
  PageScene s;
  s.fills = false;
  s.page->Init(10, 4, s.fill);
  s.scene.Step(5, kFrame);
  // With nothing put into it, page 0 is asked for three times in 0.3125 s before its neighbour's
  // turn; a filled page 0 gives {0, 1} over the same frames.
  EXPECT_EQ(s.asked, (std::vector<int>{0, 0, 0, 1}));
}

TEST(ScrollRectPageTest, NoItemsGiveOneContainerAndClampedMovementASecondLaterUnlessInitComesFirst) {
  {
    PageScene s;
    s.page->Init(0, 4, s.fill);
    EXPECT_EQ(s.page->pageCount(), 0);
    EXPECT_EQ(s.page->ContainerCount(), 1u);
    EXPECT_EQ(s.asked, std::vector<int>{0});
    // 15 frames are 0.9375 s, just short of the switch, and Init without items has left the
    // movement type as it was; the 16th frame reaches 1 s.
    s.scene.Step(15, kFrame);
    EXPECT_EQ(s.page->movementType, engine::ScrollView::MovementType::Unrestricted);
    s.scene.Step(1, kFrame);
    EXPECT_EQ(s.page->movementType, engine::ScrollView::MovementType::Clamped);
  }
  {
    PageScene again;
    again.page->Init(0, 4, again.fill);
    again.scene.Step(8, kFrame);
    again.page->Init(12, 4, again.fill);  // stops the pending switch
    // 0.5 s had passed before the second Init, so these 1.25 s run well beyond the moment the
    // first switch was due.
    again.scene.Step(20, kFrame);
    EXPECT_EQ(again.page->movementType, engine::ScrollView::MovementType::Elastic);
  }
  {
    PageScene bad;  // onePageCount below 1: an error, and no items
    bad.page->Init(10, 0, bad.fill);
    EXPECT_EQ(bad.page->pageCount(), 0);
    EXPECT_EQ(bad.page->ContainerCount(), 1u);
    EXPECT_EQ(bad.scene.Logs().Count("at least 1 expected", engine::LogType::Error), 1);
  }
}

TEST(ScrollRectPageTest, ADragEndAndTheWheelDecideThePageByStrictBounds) {
  PageScene s;
  s.page->Init(12, 4, s.fill);
  const struct {
    float y;
    // The rows run in order and each starts from the page the last one left. 10.5 goes from page 0
    // to 1, 10 is not beyond the bound and stays on 1, and −10.5 goes back to 0.
    int page;
  } drags[] = {{10.5f, 1}, {10, 1}, {-10.5f, 0}, {-10, 0}};
  for (const auto& d : drags) {
    s.page->content->anchoredPosition.y = d.y;
    s.selected.clear();
    s.page->DragEnded({});
    EXPECT_EQ(s.page->currPageNum(), d.page) << d.y;
    // The selection is reported for every drag end, even when the page stays the same.
    EXPECT_EQ(s.selected, std::vector<int>{d.page}) << d.y;
  }
  s.page->content->anchoredPosition.y = 0;
  s.page->GoToPage(1);
  const struct {
    float wheel;
    // Starting on page 1, 0.001 is not beyond the bound, 0.0011 goes to the previous page and
    // −0.0011 to the next.
    int page;
  } wheels[] = {{0.001f, 1}, {0.0011f, 0}, {-0.0011f, 1}};
  for (const auto& w : wheels) {
    engine::Input::QueuePointer({500, 500});  // the wheel acts wherever the pointer is
    engine::Input::QueueScroll(w.wheel);
    s.scene.Step(1, kFrame);
    EXPECT_EQ(s.page->currPageNum(), w.page) << w.wheel;
  }
  engine::Input::QueueTap(engine::Key::DownArrow);
  s.scene.Step(2, kFrame);
  EXPECT_EQ(s.page->currPageNum(), 2);
}

TEST(ScrollRectPageTest, AfterClearTheDelayedFillDoesNothingAndTheCopiesGo) {
  PageScene s;
  s.page->Init(10, 4, s.fill);
  SceneObject* copy = &s.page->Container(1)->Owner();
  engine::Ref<SceneObject> copyRef = copy;
  s.page->Clear();
  // The copy is renamed at once but destroyed only later. After the steps below `copy` would
  // dangle, so the check there goes through `copyRef`.
  EXPECT_EQ(copy->Name(), "destroy");
  EXPECT_EQ(s.page->ContainerCount(), 0u);
  s.page->GoToPage(1);  // no containers: no effect
  s.scene.Step(6, kFrame);
  EXPECT_EQ(s.asked, std::vector<int>{0});
  EXPECT_FALSE(copyRef);
  // Page 0 is the scene's own content object, not a copy, so Clear keeps it and only removes its
  // items.
  EXPECT_EQ(s.page->content->Owner().Name(), "page_0");
  EXPECT_EQ(s.page->content->Owner().GetTransform().CountChildren(), 0u);
}

TEST(ScrollRectPageTest, ContentWithChildrenIsCopiedIntoEveryPageAndNeverAskedFor) {
  PageScene s;
  SceneObject::Create("scene item", &s.page->content->Owner());
  s.page->Init(10, 4, s.fill);
  s.scene.Step(6, kFrame);
  // The copied child counts as an item, so each page looks filled from the start and the fill is
  // never called.
  EXPECT_TRUE(s.asked.empty());
  EXPECT_NE(s.page->Container(1)->Owner().GetTransform().Find("scene item"), nullptr);
  EXPECT_EQ(s.Items(2), 0u) << "two pages from page 0: emptied by GoToPage(0)";
}

TEST(ScrollRectForDragCallbackTest, TheCallbackFollowsTheViewsOwnHandlingOfDragEndsAndScrolls) {
  testing_support::TestScene scene;
  SceneObject& view = SceneObject::Create("View");
  view.Add<engine::RectLayout>().sizeDelta = {100, 100};
  SceneObject& content = SceneObject::Create("Content", &view);
  content.Add<engine::RectLayout>().sizeDelta = {100, 300};
  auto& scroll = view.Add<ScrollRectForDragCallback>();
  scroll.content = content.Get<engine::RectLayout>();
  scroll.movementType = engine::ScrollView::MovementType::Unrestricted;
  scene.Step(1, kFrame);
  engine::PointerEvent wheel;
  wheel.scrollDelta = 5;
  scroll.Scrolled(wheel);  // without a callback: a plain scroll view
  EXPECT_FLOAT_EQ(content.Get<engine::RectLayout>()->anchoredPosition.y, -5);
  std::vector<float> heard;
  scroll.m_callback.Add([&] { heard.push_back(content.Get<engine::RectLayout>()->anchoredPosition.y); });
  scroll.Scrolled(wheel);
  scroll.DragEnded({});
  // The first scroll moved the content to −5 unheard. The second is heard at −10, already moved,
  // and the drag end is heard with the content still at −10.
  EXPECT_EQ(heard, (std::vector<float>{-10, -10})) << "called after the view moved";
}

}  // namespace
