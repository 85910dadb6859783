#include "player/LoadingPanel.h"

#include <cmath>

#include "launcher/LauncherMain.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace player {
namespace {

std::string TextAt(engine::SceneObject& root, const char* path) {
  engine::SceneObject* node = root.GetTransform().Find(path);
  engine::Text* text = node ? node->Get<engine::Text>() : nullptr;
  return text ? text->text : std::string();
}

std::string Bar(engine::SceneObject& root, const char* slider, const char* label, const char* percent) {
  engine::SceneObject* node = root.GetTransform().Find(slider);
  engine::Slider* s = node ? node->Get<engine::Slider>() : nullptr;
  if (!s) return {};
  constexpr int kWidth = 30;
  const int filled = static_cast<int>(std::lround(s->Value() * kWidth));
  return std::string("  ") + label + " [" + std::string(filled, '#') + std::string(kWidth - filled, '.') + "] " +
         TextAt(root, percent) + "\n";
}

// An open dialog: its own text, its children's texts as lines or buttons.
std::string Dialog(engine::SceneObject& root, const char* name) {
  engine::SceneObject* dialog = root.GetTransform().Find(name);
  if (!dialog || !dialog->IsActiveInTree()) return {};
  std::string out = std::string("  +-- ") + name + "\n";
  if (auto* own = dialog->Get<engine::Text>(); own && !own->text.empty()) out += "  | " + own->text + "\n";
  engine::Transform& t = dialog->GetTransform();
  for (std::size_t i = 0; i < t.CountChildren(); ++i) {
    engine::SceneObject& child = t.Child(i).Owner();
    if (!child.IsActiveInTree()) continue;
    auto* text = child.Get<engine::Text>();
    out += "  | [" + child.Name() + "] " + (text ? text->text : std::string()) + "\n";
  }
  return out;
}

}  // namespace

std::string LoadingPanel::Render() {
  const Launcher::LauncherMain* launcher = Launcher::LauncherMain::s_Instance;
  engine::SceneObject* ui = launcher ? launcher->BoundLoadingScreen() : nullptr;
  if (!ui || !ui->IsActiveInTree()) return {};
  std::string out = "== " + TextAt(*ui, "Loading/Text") + "\n";
  if (std::string tip = TextAt(*ui, "Loading/TipStr"); !tip.empty()) out += "  tip:   " + tip + "\n";
  if (std::string error = TextAt(*ui, "Loading/Text_Error"); !error.empty()) out += "  error: " + error + "\n";
  out += Bar(*ui, "Loading/Slider_Cur", "file ", "Loading/Text_CurProgress");
  out += Bar(*ui, "Loading/Slider_Total", "total", "Loading/Text_TotalProgress");
  for (const char* dialog : {"NetWorkAlert", "QuitAlert", "ForceQuitAlert"}) out += Dialog(*ui, dialog);
  return out;
}

void LoadingPanel::Update() {
  std::string now = Render();
  if (now == last_) return;
  last_ = std::move(now);
  if (!last_.empty()) {
    std::fputs(last_.c_str(), out_);
    std::fflush(out_);
  }
}

}  // namespace player
