// LauncherMain: the loading screen — the background and loading-screen
// bundles (the local store's copy, else the packaged one), the scene's own
// copy as the fallback, the binding of the panel's lines, bars and dialogs,
// the logo carousel and the fades. A bundle is outside input: one that does
// not open, lacks an asset or holds no template takes the failure path with
// the reason in the log.

#include "bridge/ChannelPort.h"
#include "launcher/LauncherMain.h"
#include "platform/assets/Bundle.h"
#include "platform/assets/Template.h"
#include "platform/engine/Application.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/net/DownloadObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/AlphaGroup.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace Launcher {
namespace {

engine::SceneObject* Child(engine::SceneObject& parent, const char* name) {
  return parent.GetTransform().Find(name);
}

engine::SceneObject& RequireChild(engine::SceneObject& parent, const char* name) {
  engine::SceneObject* child = Child(parent, name);
  if (!child) throw engine::NotFoundError("no \"" + std::string(name) + "\" under " + engine::SceneObject::Describe(&parent));
  return *child;
}

// A node's component, or none with the missing node logged.
template <class T>
T* NodeComponent(engine::SceneObject& root, const char* path) {
  engine::SceneObject* node = root.GetTransform().Find(path);
  if (!node) engine::LogError("LauncherMain: the loading screen has no \"" + std::string(path) + "\"");
  return node ? node->Get<T>() : nullptr;
}

// Wires a button node: code-added handlers go, template handlers stay, and
// the launcher's handler is added, so binding again leaves exactly one.
void Wire(engine::SceneObject* node, void (*handler)()) {
  engine::Button* button = node ? node->Get<engine::Button>() : nullptr;
  if (!button) return;
  button->RemoveCodeHandlers();
  button->AddHandler(handler);
}

// Wires the dialog's button `name`; a missing one is logged, and the rest of
// the dialog and the other dialogs are bound all the same.
void WireChild(engine::SceneObject& dialog, const char* name, void (*handler)()) {
  if (engine::SceneObject* node = Child(dialog, name)) return Wire(node, handler);
  engine::LogError("LauncherMain: the loading screen's dialogs are incomplete: no \"" + std::string(name) +
                   "\" under " + engine::SceneObject::Describe(&dialog));
}

// The object's alpha group, added when it has none.
engine::AlphaGroup& AlphaGroupOf(engine::SceneObject& obj) {
  engine::AlphaGroup* group = obj.Get<engine::AlphaGroup>();
  return group ? *group : obj.Add<engine::AlphaGroup>();
}

void Fade(engine::SceneObject* obj, float from, float to, float time) {
  if (!obj) return;
  engine::AlphaGroup& group = AlphaGroupOf(*obj);
  group.SetAlpha(from);
  engine::Tweens::Fade(group, to, time);
}

// The dialog handlers: capture-free, made once, reaching the running launcher.
void OnKeepOn() {
  if (LauncherMain* l = LauncherMain::s_Instance) l->ContinueDownloadFromPrompt();
}
void OnCancelDownload() {
  if (LauncherMain* l = LauncherMain::s_Instance) l->DropLoadPath();
}
void OnQuit() { engine::Application::RequestQuit(); }
void OnCancelQuit() {
  if (LauncherMain* l = LauncherMain::s_Instance) l->CloseQuitDialog();
}
void OnOpenStore() {
  if (LauncherMain* l = LauncherMain::s_Instance) l->OpenStoreAndQuit();
}

}  // namespace

// ---- the two bundles -------------------------------------------------------------

engine::Routine LauncherMain::RefreshBgCamera() {
  const std::string url = GetStoreOrPackagedUrl("bgloading.orbel");
  engine::Log("LLLLLLLLLLLLLoad Loading BgCameraFrom Path  " + url);
  auto download = std::make_shared<engine::DownloadObject>(url);
  co_await download;
  if (!download->Error().empty()) {
    SetState(LoadState::RefreshLauncherUi);
    co_return;
  }
  try {
    PlaceBackground(download->Bytes());
  } catch (const std::exception& e) {
    engine::Log(e.what());
    SetState(LoadState::RefreshLauncherUi);
  }
}

void LauncherMain::PlaceBackground(const std::vector<std::uint8_t>& bytes) {
  auto bundle = engine::Bundle::FromBytes(bytes, "bgloading.orbel");
  engine::SceneObject& instance = engine::Spawn(bundle->LoadFirstTemplate());
  instance.Activate(true);
  instance.SetName("BgLoading");
  bundle->Release();
  engine::SceneObject* sky = engine::SceneObject::Find("MainBgSky");
  if (!sky) throw engine::NotFoundError("no active \"MainBgSky\" in the scene");
  sky->Activate(true);
  engine::SceneObject& bg = RequireChild(*sky, "bg");
  if (engine::SceneObject* old = Child(bg, "BgLoading")) engine::SceneObject::Destroy(*old);
  instance.GetTransform().MoveUnder(&bg.GetTransform());
  SetState(LoadState::RefreshLauncherUi);
  ShowRandomLogo(Child(instance, "Logos"));
  if (engine::SceneObject* hall = Child(bg, "hallbg")) hall->Activate(false);
}

engine::Routine LauncherMain::ReLoadLoadingUi() {
  auto download = std::make_shared<engine::DownloadObject>(GetStoreOrPackagedUrl("launcherui.orbel"));
  co_await download;
  if (!download->Error().empty()) {
    InitLoadingUi();
    co_return;
  }
  try {
    PlaceLoadingScreen(download->Bytes());
  } catch (const std::exception& e) {
    engine::Log(e.what());
    InitLoadingUi();
    co_return;
  }
  engine::Tweens::After(0.1f, [] { if (LauncherMain* l = s_Instance) l->InitLoadingUi(); }, true);
}

void LauncherMain::PlaceLoadingScreen(const std::vector<std::uint8_t>& bytes) {
  auto bundle = engine::Bundle::FromBytes(bytes, "launcherui.orbel");
  bundle->ReadAllAssets();
  engine::SceneObject* sceneCopy = engine::SceneObject::Find("launcherui");
  engine::SceneObject& instance = engine::Spawn(bundle->LoadFirstTemplate());
  instance.Activate(true);
  instance.SetName("launcherui");
  if (sceneCopy) engine::SceneObject::Destroy(*sceneCopy);
  m_LauncherUi = &instance;
  bundle->Release();
}

// ---- binding -------------------------------------------------------------------------

void LauncherMain::InitLoadingUi() {
  if (!m_LauncherUi) m_LauncherUi = engine::SceneObject::Find("launcherui");
  if (engine::SceneObject* ui = m_LauncherUi.Get()) {
    BindPanel(*ui);
    BindDialogs(*ui);
  } else {
    engine::LogError("LauncherMain: no loading screen \"launcherui\" to bind");
  }
  UpdateProgress(0);
  InitUpdate();
}

void LauncherMain::BindPanel(engine::SceneObject& ui) {
  m_Tip = NodeComponent<engine::Text>(ui, "Loading/TipStr");
  m_Title = NodeComponent<engine::Text>(ui, "Loading/Text");
  m_Text_Error = NodeComponent<engine::Text>(ui, "Loading/Text_Error");
  m_Slider_Cur = NodeComponent<engine::Slider>(ui, "Loading/Slider_Cur");
  m_Slider_Total = NodeComponent<engine::Slider>(ui, "Loading/Slider_Total");
  m_Text_CurProgress = NodeComponent<engine::Text>(ui, "Loading/Text_CurProgress");
  m_Text_TotalProgress = NodeComponent<engine::Text>(ui, "Loading/Text_TotalProgress");
}

void LauncherMain::BindDialogs(engine::SceneObject& ui) {
  if (engine::SceneObject* prompt = Child(ui, "NetWorkAlert")) {
    m_NetWorkAlert = prompt;
    m_AlertText1 = NodeComponent<engine::Text>(ui, "NetWorkAlert/Alert");
    m_AlertText2 = Child(*prompt, "Alert2");
    m_AlertKeepOn = Child(*prompt, "Keepon");
    m_AlertCancel = Child(*prompt, "Cancel");
    Wire(m_AlertKeepOn.Get(), &OnKeepOn);
    Wire(m_AlertCancel.Get(), &OnCancelDownload);
    prompt->Activate(false);
  }
  if (engine::SceneObject* quit = Child(ui, "QuitAlert")) {
    m_QuitAlert = quit;
    WireChild(*quit, "Quit", &OnQuit);
    WireChild(*quit, "Cancel", &OnCancelQuit);
    quit->Activate(false);
  }
  if (engine::SceneObject* force = Child(ui, "ForceQuitAlert")) {
    m_ForceQuitAlert = force;
    WireChild(*force, "Quit", &OnOpenStore);
    force->Activate(false);
  }
}

void LauncherMain::ContinueDownloadFromPrompt() {
  if (m_NetWorkAlert) m_NetWorkAlert->Activate(false);
  BeginToLoadPath(false);
}

void LauncherMain::CloseQuitDialog() {
  if (m_QuitAlert) m_QuitAlert->Activate(false);
}

void LauncherMain::DestroyLoadingUi() {
  if (m_LauncherUi) m_LauncherUi->Activate(false);
}

// ---- lines ---------------------------------------------------------------------------

void LauncherMain::SetTitle(const std::string& str) {
  if (m_Title) m_Title->text = str;
}

void LauncherMain::SetTip(const std::string& str) {
  if (m_Tip) m_Tip->text = str;
}

void LauncherMain::SetError(const std::string& str) { SetError(str, str); }

void LauncherMain::SetError(const std::string& str, const std::string& logstring) {
  if (m_Text_Error) m_Text_Error->text = str;
  if (!logstring.empty()) engine::LogError(logstring);
}

// ---- the logo carousel and fades -------------------------------------------------------

void LauncherMain::ShowRandomLogo(engine::SceneObject* logos) {
  if (!logos) return;
  engine::Transform& t = logos->GetTransform();
  const int count = static_cast<int>(t.CountChildren());
  const int k = count > 0 ? engine::Time::RandomInt(0, count) : 0;
  for (int i = 0; i < count; ++i) {
    engine::SceneObject& logo = t.Child(static_cast<std::size_t>(i)).Owner();
    logo.Activate(i == k);
    if (i == k) SetChildrenFadeIn(&logo, 0.3f);
  }
  const engine::Ref<engine::SceneObject> ref = logos;
  engine::Tweens::After(5.0f, [ref] {
    LauncherMain* l = s_Instance;
    if (l && l->state != LoadState::Finished) l->ShowRandomLogo(ref.Get());
  }, true);
}

void LauncherMain::SetChildrenFadeIn(engine::SceneObject* obj, float time) { Fade(obj, 0, 1, time); }

void LauncherMain::SetChildrenFadeOut(engine::SceneObject* obj, float time) { Fade(obj, 1, 0, time); }

// ---- the forced update -------------------------------------------------------------------

void LauncherMain::OpenStoreAndQuit() {
  engine::Log("OOOpen Url= " + m_ApkUrl);
  std::string page = m_ApkUrl;
  if (!m_TaptapUrl.empty() && ChannelPort::HasTaptapApp() && ChannelPort::IsTaptapChannel()) page = m_TaptapUrl;
  engine::Application::OpenUrl(page);
  engine::Tweens::After(1.0f, [] { engine::Application::RequestQuit(); }, true);
}

// ---- the top interface's delayed clean-up (at every start of a check) ------------------------

void LauncherMain::ScheduleTopInterfaceCleanup() {
  engine::Tweens::After(3.0f, [] {
    if (engine::SceneObject* warning = engine::SceneObject::Find("TopInterfaceCanvas/Warning")) {
      engine::SceneObject::Destroy(*warning);
    }
  }, true);
  engine::Tweens::After(5.0f, [] {
    engine::SceneObject* logo = engine::SceneObject::Find("TopInterfaceCanvas/Logo");
    if (!logo) return;
    const engine::Ref<engine::SceneObject> ref = logo;
    engine::Tweens::Fade(AlphaGroupOf(*logo), 0.0f, 0.5f).Then([ref] {
      if (ref) engine::SceneObject::Destroy(*ref);
    });
  }, true);
}

}  // namespace Launcher
