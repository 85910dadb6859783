// The showcase's sample behaviours.
#include "examples/Showcase.h"

#include <algorithm>
#include <memory>
#include <string>

#include "components/BehaviourFrame.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Text.h"

namespace examples {
namespace {

// Logs each hook with the object's name (and the other collider's).
class LoggingReceiver : public GamePlugin::BehaviourDelegate {
 public:
  explicit LoggingReceiver(std::string name) : name_(std::move(name)) {}
  void OnStarted() override { Log("OnStarted"); }
  void OnClicked() override { Log("OnClicked"); }
  void OnPressReleased() override { Log("OnPressReleased"); }
  void OnHoverExited() override { Log("OnHoverExited"); }
  void OnHoverEntered() override { Log("OnHoverEntered"); }
  void OnPressed() override { Log("OnPressed"); }
  void OnOverlapBegin(engine::BoxCollider* other) override { Log("OnOverlapBegin " + other->Owner().Name()); }
  void OnOverlapEnd(engine::BoxCollider* other) override { Log("OnOverlapEnd " + other->Owner().Name()); }

 private:
  void Log(const std::string& hook) const { engine::Log("SHOWCASE: [" + name_ + "] " + hook); }
  std::string name_;
};

}  // namespace

void ShowcaseList::FirstFrame() {
  ScrollRectPage* view = pages.Get();
  if (!view) return;
  const engine::Ref<ShowcaseList> self = this;
  view->onSelectPage.Add([](double page) { engine::Log("SHOWCASE: page " + std::to_string(static_cast<int>(page)) + " shown"); });
  engine::Callback<double> fill;
  fill.Add([self](double page) {
    if (ShowcaseList* list = self.Get()) list->Fill(static_cast<int>(page));
  });
  view->Init(nodeCount, onePageCount, fill);
}

void ShowcaseList::Fill(int page) {
  engine::RectLayout* container = pages ? pages->Container(static_cast<std::size_t>(page)) : nullptr;
  if (!container) return;
  const int first = page * onePageCount, last = std::min(nodeCount, first + onePageCount);
  for (int item = first; item < last; ++item) {
    engine::SceneObject& row = engine::SceneObject::Create("item_" + std::to_string(item), &container->Owner());
    auto& layout = row.Add<engine::RectLayout>();
    layout.sizeDelta = {300, 100};
    layout.anchoredPosition = {0, 150.0f - 100.0f * static_cast<float>(item - first)};
    row.Add<engine::Text>().SetText("item " + std::to_string(item));
  }
  engine::Log("SHOWCASE: page " + std::to_string(page) + " filled with items " + std::to_string(first) + " to " +
              std::to_string(last - 1));
}

void ShowcaseReceiver::Created() {
  if (auto* frame = Owner().Get<GamePlugin::BehaviourFrame>()) {
    frame->SetDelegate(std::make_shared<LoggingReceiver>(Owner().Name()));
  }
}

std::filesystem::path ShowcaseFolder() { return std::filesystem::path(STARTSHELL_EXAMPLES_DIR) / "showcase"; }

void RegisterShowcase() {
  engine::ComponentRegistry::Register<ShowcaseList>("ShowcaseList")
      .Field("pages", &ShowcaseList::pages)
      .Field("nodeCount", &ShowcaseList::nodeCount)
      .Field("onePageCount", &ShowcaseList::onePageCount);
  engine::ComponentRegistry::Register<ShowcaseReceiver>("ShowcaseReceiver");
}

}  // namespace examples
