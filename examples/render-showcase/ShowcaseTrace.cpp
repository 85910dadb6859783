#include "examples/render-showcase/ShowcaseTrace.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Animation.h"
#include "platform/render/Cursor.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Image.h"

namespace examples {
namespace {

using engine::FormatNumber;

std::string Pair(engine::Vector2 v) { return "(" + FormatNumber(v.x) + ", " + FormatNumber(v.y) + ")"; }

std::string Colour(const engine::Color& c) {
  return "(" + FormatNumber(c.r) + ", " + FormatNumber(c.g) + ", " + FormatNumber(c.b) + ", " + FormatNumber(c.a) + ")";
}

std::string Rect(const engine::GuiRect& r) {
  return "(" + FormatNumber(r.x) + ", " + FormatNumber(r.y) + ", " + FormatNumber(r.width) + ", " +
         FormatNumber(r.height) + ")";
}

}  // namespace

const engine::ReceiverTable& ShowcaseTrace::Receivers() const {
  static const auto table = engine::ReceiverTable()
                                .Receive("OnActionStart", &ShowcaseTrace::OnActionStart)
                                .Receive("OnActionComplete", &ShowcaseTrace::OnActionComplete);
  return table;
}

void ShowcaseTrace::Note(const std::string& key, const std::string& value) {
  auto [it, added] = last_.try_emplace(key, value);
  if (!added && it->second == value) return;
  it->second = value;
  engine::Log("[showcase] " + key + " " + value);
}

void ShowcaseTrace::DrawGui() {
  engine::Transform* parent = Owner().GetTransform().Parent();
  if (!parent) return;
  const engine::SceneObject& root = parent->Owner();
  for (engine::Renderer* r : root.GetAllBelow<engine::Renderer>()) {
    const engine::Material* m = r->ShownMaterial(0);
    if (!m) continue;
    Note(r->Owner().Name() + " offset", Pair(m->TextureOffset(engine::Material::kMainTexture)));
    Note(r->Owner().Name() + " colour", Colour(m->color));
  }
  for (engine::Image* image : root.GetAllBelow<engine::Image>()) Note(image->Owner().Name() + " sprite", image->sprite);
  for (engine::ParticleSystem* p : root.GetAllBelow<engine::ParticleSystem>()) {
    Note(p->Owner().Name() + " particles", p->Emitted() > 0 ? "emitting" : "held");
  }
  for (engine::Animation* a : root.GetAllBelow<engine::Animation>()) {
    Note(a->Owner().Name() + " animation", a->IsPlaying() ? "playing" : "stopped");
  }
  for (const engine::GuiItem& item : engine::Gui::DrawList()) {
    if (item.kind == engine::GuiItem::Kind::Texture) Note("gui", item.text + " at " + Rect(item.rect));
  }
  const engine::CursorState& cursor = engine::Cursor::Current();
  Note("cursor", cursor.texture ? cursor.texture.name : "default");
}

void ShowcaseTrace::OnActionStart() { engine::Log("[showcase] action started"); }

void ShowcaseTrace::OnActionComplete() { engine::Log("[showcase] action complete"); }

void RegisterRenderShowcase() { engine::ComponentRegistry::Register<ShowcaseTrace>("Showcase.Trace"); }

}  // namespace examples
