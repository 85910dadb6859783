#include "player/Player.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "bridge/BridgeComponents.h"
#include "components/KitComponents.h"
#include "launcher/ActionEvent.h"
#include "launcher/FileMgr.h"
#include "launcher/LauncherMain.h"
#include "platform/assets/AssetTableFile.h"
#include "platform/assets/Template.h"
#include "platform/engine/AssetTable.h"
#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Values.h"
#include "platform/native/NativeMessages.h"
#include "platform/native/NativeSide.h"
#include "platform/net/NetService.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/Button.h"
#include "platform/ui/Gui.h"
#include "platform/ui/UiComponents.h"

namespace player {
namespace {

constexpr int kFramesAfterFinished = 30;

// Whether the launcher's step acts at the next frame (see LoadState.h).
bool LauncherStepDue() {
  const Launcher::LauncherMain* launcher = Launcher::LauncherMain::s_Instance;
  return launcher && Launcher::StepDueNextFrame(launcher->GetState());
}

}  // namespace

void RegisterComponents() {
  static const bool once = [] {
    engine::RegisterRenderComponents();
    engine::RegisterUiComponents();
    Launcher::RegisterLauncherComponents();
    Launcher::RegisterBridgeComponents();
    GamePlugin::RegisterKitComponents();
    Launcher::RegisterActionEvent();
    return true;
  }();
  (void)once;
}

Player::Player(const AppFolder& app, PlayerOptions options)
    : options_(options), panel_(options.panelOut ? options.panelOut : stdout), input_(app.input) {
  RegisterComponents();
  engine::Application::Configure(app.settings);
  if (options_.clock == ClockMode::Virtual) {
    auto clock = std::make_unique<engine::VirtualClock>();
    virtual_ = clock.get();
    clock_ = std::move(clock);
  } else {
    clock_ = std::make_unique<engine::RealClock>();
  }
  engine_ = std::make_unique<engine::Engine>(*clock_);
  // The scripted native side answers from the first frame; each call into it is one line.
  engine::native::NativeSide::Configure(app.native);
  engine_->Service<engine::native::NativeMessages>();
  engine::native::NativeSide::SetCallObserver([](const engine::native::NativeCall& call) {
    std::fflush(stderr);  // the log lines before it come first
    std::printf("native: %s\n", call.Describe().c_str());
    std::fflush(stdout);
  });
  logCallback_ = engine::AddLogCallback(
      [this](const std::string& message, const std::string&, engine::LogType type) { watch_.Note(message, type); });
  engine::AssetTable::Clear();
  engine::LoadPackageAssetTable(app.settings.dataPath);
  engine::LoadSceneFile(app.scene.string());
}

Player::~Player() {
  engine_.reset();
  std::fflush(stderr);  // what the scene logged as it went
  engine::native::NativeSide::SetCallObserver(nullptr);
  engine::RemoveLogCallback(logCallback_);
}

RunReport Player::Report() const {
  RunReport report = watch_.Report();
  report.outcome = outcome_;
  report.seconds = clock_->NowSeconds();
  const Launcher::LauncherMain* launcher = Launcher::LauncherMain::s_Instance;
  report.state = launcher ? Launcher::ToString(launcher->GetState()) : "none";
  report.store = store_;
  return report;
}

void Player::CheckStoreForVerdict() {
  // The version file's word and the skips stand without a server manifest to compare with.
  if (watch_.Check() != CheckResult::Updated && watch_.Check() != CheckResult::UpToDateByManifest) return;
  const Launcher::LauncherMain* launcher = Launcher::LauncherMain::s_Instance;
  const Launcher::FileMgr* server = launcher ? launcher->ServerManifest() : nullptr;
  if (!server) {
    store_ = StoreCheck{0, {"no server manifest is held"}};
    return;
  }
  store_ = CheckStore(*server, Launcher::FileMgr::GetLocalSavePath(), watch_.Verified());
}

void Player::Step() {
  if (virtual_) virtual_->Advance(1.0 / options_.fps);
  input_.Apply(static_cast<int>(frames_ + 1), clock_->NowSeconds());
  engine_->RunFrame();
  std::fflush(stderr);  // the frame's log lines, in one write
  ++frames_;
  if (const Launcher::LauncherMain* launcher = Launcher::LauncherMain::s_Instance) watch_.NoteFrame(*launcher);
  if (options_.panelOut) panel_.Update();
  if (options_.panelOut) DrawGui();
}

// The GUI draw list as terminal lines, printed when it changed.
void Player::DrawGui() {
  std::string view;
  for (const engine::GuiItem& item : engine::Gui::DrawList()) {
    const char* kind = item.kind == engine::GuiItem::Kind::Button ? "button" : "texture";
    view += std::string("gui: ") + kind + " \"" + item.text + "\" at " + engine::FormatNumber(item.rect.x) + "," +
            engine::FormatNumber(item.rect.y) + " " + engine::FormatNumber(item.rect.width) + "x" +
            engine::FormatNumber(item.rect.height) + "\n";
  }
  if (view == lastGui_) return;
  lastGui_ = view;
  std::fputs(view.c_str(), options_.panelOut);
  std::fflush(options_.panelOut);
}

bool Player::PressGui(std::string_view label) {
  for (const engine::GuiItem& item : engine::Gui::DrawList()) {
    if (item.kind != engine::GuiItem::Kind::Button || item.text != label) continue;
    const float x = item.rect.x + item.rect.width / 2;
    const float y = static_cast<float>(engine::Application::ScreenHeight()) - (item.rect.y + item.rect.height / 2);
    engine::Input::QueuePointer({x, y});
    engine::Input::QueueTap(engine::PointerButton::Left);
    return true;
  }
  engine::LogWarning("PLAYER: cannot press the GUI button \"" + std::string(label) + "\": none was drawn");
  return false;
}

void Player::WaitForWork() {
  // Back to back: no pause when the launcher's next step acts anyway (one per
  // file between two downloads); while transfers are in flight, wait for their
  // data rather than spin. The virtual clock keeps its pace either way.
  if (!virtual_ && LauncherStepDue()) return;
  auto* net = engine_->FindService<engine::net::NetService>();
  if (net && net->ActiveCount() > 0) {
    net->Wait(10);
  } else {
    // Nothing in flight here (a worker thread may be downloading): a short
    // pause instead of spinning a core.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool Player::Press(std::string_view path) {
  const std::string where = "PLAYER: [" + std::string(path) + "] ";
  engine::SceneObject* object = engine::SceneObject::Find(path);
  if (!object) {
    engine::LogWarning(where + "cannot press: no active object at this path");
    return false;
  }
  engine::Button* button = object->Get<engine::Button>();
  if (!button) {
    engine::LogWarning(where + "cannot press: " + engine::SceneObject::Describe(object) + " has no button");
    return false;
  }
  if (!button->Click()) {
    engine::LogWarning(where + "the button ignored the press (not interactable or disabled)");
    return false;
  }
  return true;
}

bool Player::LauncherFinished() const {
  const Launcher::LauncherMain* launcher = Launcher::LauncherMain::s_Instance;
  return launcher && launcher->GetState() == Launcher::LoadState::Finished;
}

RunOutcome Player::Run() {
  outcome_ = RunUntilDone();
  CheckStoreForVerdict();
  std::fflush(stderr);
  return outcome_;
}

RunOutcome Player::RunUntilDone() {
  using Seconds = std::chrono::duration<double>;
  const Seconds frameTime(1.0 / options_.fps);
  auto next = std::chrono::steady_clock::now();
  int framesAfterFinished = -1;
  for (;;) {
    Step();
    if (engine::Application::QuitRequested()) return RunOutcome::Quit;
    if (options_.stopWhenFinished && watch_.StoreUpdateForced()) return RunOutcome::StoreUpdateForced;
    if (options_.stopWhenFinished && LauncherFinished() && framesAfterFinished < 0) framesAfterFinished = 0;
    // Further frames let the hand-over run: reading the modules, the entry
    // component's first frame and the Lua host's start.
    if (framesAfterFinished >= 0 && ++framesAfterFinished > kFramesAfterFinished) return RunOutcome::Finished;
    if (options_.maxSeconds > 0 && clock_->NowSeconds() >= options_.maxSeconds) return RunOutcome::TimedOut;
    if (options_.clock != ClockMode::RealPaced) {
      WaitForWork();
      continue;
    }
    next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frameTime);
    std::this_thread::sleep_until(next);
  }
}

}  // namespace player
