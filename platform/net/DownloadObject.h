// DownloadObject: the engine's legacy download object, as the launcher sees
// it — an asynchronous transfer with a progress from 0 to 1.
#pragma once

#include "platform/engine/Routine.h"

namespace engine {

class DownloadObject : public AsyncOperation {
 public:
  // Share of the transfer done, 0 to 1.
  virtual float Progress() const = 0;
};

}  // namespace engine
