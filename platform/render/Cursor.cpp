/*
 * Keeps the cursor settings in a service of the current engine run, so setting and reading meet in
 * one shared state.
 */
#include "platform/render/Cursor.h"

#include "platform/engine/Engine.h"

namespace engine {
namespace {

class CursorService : public EngineService {
 public:
  explicit CursorService(Engine&) {}
  CursorState state;
};

}  // namespace

void Cursor::SetCursor(const TextureName& texture, Vector2 hotspot, CursorMode mode) {
  CursorState& state = Engine::Current().Service<CursorService>().state;
  state.texture = texture;
  state.hotspot = hotspot;
  state.mode = mode;
  // Counts each call, even one that repeats the current values.
  ++state.sets;
}

const CursorState& Cursor::Current() { return Engine::Current().Service<CursorService>().state; }

}  // namespace engine
