// LiveOf: the live behaviours (enabled, on active objects) of a list of weak
// handles, in order, dropping the handles whose targets are gone.
#pragma once

#include <vector>

#include "platform/engine/Ref.h"

namespace engine {

template <class T>
std::vector<T*> LiveOf(std::vector<Ref<T>>& list) {
  std::erase_if(list, [](const Ref<T>& r) { return !r; });
  std::vector<T*> live;
  for (const Ref<T>& ref : list) {
    if (ref->IsLive()) live.push_back(ref.Get());
  }
  return live;
}

}  // namespace engine
