// Graphics: colour, dirty marks and their callbacks, and the rebuild through
// the mesh effects.
#include "platform/ui/Graphic.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/engine/Engine.h"
#include "platform/engine/Hooks.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/CanvasPass.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/UiPointer.h"

namespace engine {
namespace {

// Clamping comes first so that a channel outside 0 to 1 cannot wrap in the byte: 1.2 gives 255.
// Halves round up, so 0.5 is 127.5 and becomes 128.
std::uint8_t ToByte(float channel) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

bool SameColor(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

}  // namespace

Color32 ToColor32(const Color& color) { return {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)}; }

void AddUiQuad(VertexStream& stream, Vector2 low, Vector2 high, Vector2 uvLow, Vector2 uvHigh, Color32 color) {
  auto corner = [&](float x, float y, float u, float v) {
    CanvasVertex vertex;
    vertex.position = {x, y, 0};
    vertex.color = color;
    vertex.uv0 = {u, v};
    return vertex;
  };
  // Six vertices, two triangles that share the diagonal from top left to bottom right; both run
  // clockwise with y up.
  const CanvasVertex tl = corner(low.x, high.y, uvLow.x, uvHigh.y);
  const CanvasVertex tr = corner(high.x, high.y, uvHigh.x, uvHigh.y);
  const CanvasVertex br = corner(high.x, low.y, uvHigh.x, uvLow.y);
  const CanvasVertex bl = corner(low.x, low.y, uvLow.x, uvLow.y);
  for (const CanvasVertex& v : {tl, tr, br, br, bl, tl}) stream.AddVertex(v);
}

// ---- MeshEffect -------------------------------------------------------------

bool MeshEffect::IsActive() const { return IsEnabled() && Owner().IsActiveInTree() && !Owner().IsDestroyed(); }

void MeshEffect::Enabled() {
  if (Graphic* graphic = Owner().Get<Graphic>()) graphic->SetVerticesDirty();
}

void MeshEffect::Disabled() {
  if (Graphic* graphic = Owner().Get<Graphic>()) graphic->SetVerticesDirty();
}

// ---- Graphic ----------------------------------------------------------------

void Graphic::SetColor(const Color& value) {
  // Exact comparison, alpha included. A write straight to the public `color` passes by this method
  // and marks nothing by itself.
  if (SameColor(color, value)) return;
  color = value;
  SetVerticesDirty();
}

void Graphic::SetTint(const Color& value) {
  if (SameColor(tint_, value)) return;
  tint_ = value;
  SetVerticesDirty();
}

void Graphic::SetMaterial(std::string value) {
  if (material == value) return;
  material = std::move(value);
  SetMaterialDirty();
}

// Multiplies as floats and rounds once at the end: 0.5 × 0.5 is 0.25, which becomes 64.
Color32 Graphic::VertexColor() const {
  return ToColor32({color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a});
}

int Graphic::RegisterDirtyCallback(Mark mark, Component& holder, std::function<void()> callback) {
  callbacks_.push_back(std::make_unique<DirtyCallback>(DirtyCallback{nextCallback_, mark, &holder, std::move(callback)}));
  return nextCallback_++;
}

void Graphic::UnregisterDirtyCallback(int id) {
  // Erasing is left to times when no mark runs: inside one it would shift the indexes SetDirty
  // walks and could destroy the function being called.
  if (marking_ == 0) {
    std::erase_if(callbacks_, [id](const auto& c) { return c->id == id; });
    return;
  }
  for (const auto& c : callbacks_) {
    // With markSerial_ at 5 this stores 6: running marks up to serial 5 still call it, while a
    // nested mark begun afterwards gets 6 and skips it.
    if (c->id == id && c->removedAt == 0) c->removedAt = markSerial_ + 1;
  }
}

void Graphic::SetDirty(Mark mark) {
  if (mark == Mark::Vertices) {
    verticesDirty_ = true;
    // canvas_ is null until Created has joined the pass; joining queues the graphic, so an earlier
    // mark is not lost.
    if (!canvasQueued_ && canvas_) canvas_->Queue(*this);
  }
  if (marking_ == 0) {
    std::erase_if(callbacks_, [](const auto& c) { return c->removedAt != 0 || !c->holder; });
  }
  // The callbacks there are now, in order; those registered meanwhile wait for the next mark.
  const std::uint64_t serial = ++markSerial_;
  // The list cannot shrink while marking_ is above zero, so these indexes stay valid even when a
  // callback marks again.
  const std::size_t count = callbacks_.size();
  ++marking_;
  for (std::size_t i = 0; i < count; ++i) {
    const DirtyCallback& c = *callbacks_[i];
    if (c.mark != mark || (c.removedAt != 0 && c.removedAt <= serial)) continue;
    // Looked up again because a nested mark skips the purge above, and an earlier callback may
    // have ended the holder.
    Component* holder = c.holder.Get();
    if (!holder) continue;
    detail::CallHook(*holder, "dirty callback", [&c] { c.callback(); });
  }
  --marking_;
}

void Graphic::PopulateMesh(VertexStream& stream) {
  const RectLayout* layout = Owner().Get<RectLayout>();
  const Vector2 size = layout ? layout->Size() : Vector2{};
  const Vector2 pivot = layout ? layout->pivot : Vector2{0.5f, 0.5f};
  // Positions are relative to the pivot: a 100 by 40 rectangle with a centred pivot runs from
  // (-50, -20) to (50, 20).
  const Vector2 low{-size.x * pivot.x, -size.y * pivot.y};
  AddUiQuad(stream, low, {low.x + size.x, low.y + size.y}, {0, 0}, {1, 1}, VertexColor());
}

void Graphic::Rebuild() {
  // Cleared before the work, so that a mark set by PopulateMesh or an effect survives and leads to
  // another rebuild.
  verticesDirty_ = false;
  // The stream is only where a rebuild works (the mesh kept is built_): one
  // serves every graphic, so that a pass over many reads no stream of each
  // one's own; a rebuild begun inside another's (from a mesh effect) gets
  // one of its own. The engine runs on one thread.
  static VertexStream shared;
  static bool sharedInUse = false;
  std::optional<VertexStream> own;
  const bool useShared = !sharedInUse;
  VertexStream& stream = useShared ? shared : own.emplace();
  // Gives the shared stream back however the method is left. A nested rebuild has `held` false and
  // so leaves the outer one's claim alone.
  struct Release {
    bool held;
    ~Release() {
      if (held) sharedInUse = false;
    }
  } release{useShared};
  sharedInUse = true;
  // The shared stream still holds the triangles of the graphic rebuilt before.
  stream.Clear();
  PopulateMesh(stream);
  // The count is read anew at each step, as an effect may change the object's components.
  for (std::size_t i = 0; i < Owner().ComponentCount(); ++i) {
    auto* effect = dynamic_cast<MeshEffect*>(&Owner().ComponentAt(i));
    if (!effect) continue;
    detail::CallHook(*effect, "ModifyMesh", [&] { effect->ModifyMesh(stream); });
  }
  built_ = stream.Vertices();
}

void Graphic::RebuildIfDirty() {
  // Comes before the test so that a change found here is rebuilt in this same pass.
  CheckUnseenChanges();
  if (verticesDirty_) Rebuild();
}

void Graphic::Created() {
  Engine& engine = Engine::Current();
  engine.Service<CanvasQueue>().Add(*this);
  engine.Service<UiPointerList>().Add(*this);
}

void Graphic::Destroyed() {
  // Only the pointer's list needs telling: the canvas pass holds weak references and skips those
  // that come back null.
  if (uiList_) uiList_->Remove(*this);
}

}  // namespace engine
