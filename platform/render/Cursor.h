// Cursor: the platform's hardware cursor — a texture (none: the system's
// default cursor), a hotspot in the texture's pixels and a mode. Tests read
// it back. The state belongs to the engine run; a new run starts with the
// system's default.
#pragma once

#include <cstdint>

#include "platform/engine/AssetTable.h"
#include "platform/engine/Values.h"

namespace engine {

enum class CursorMode { Auto = 0, ForceSoftware = 1 };

struct CursorState {
  TextureName texture;  // empty: the system's default cursor
  Vector2 hotspot;
  CursorMode mode = CursorMode::Auto;
  std::uint64_t sets = 0;  // how many times it was set in this run
};

class Cursor {
 public:
  static void SetCursor(const TextureName& texture, Vector2 hotspot, CursorMode mode);
  static const CursorState& Current();
};

}  // namespace engine
