// The kit's showcase app (examples/showcase): its folder, and the two
// sample behaviours its scene uses — ShowcaseList fills a paged list, and
// ShowcaseReceiver attaches a receiver that logs every forwarded hook.
// Each logs its lines as "SHOWCASE: ...".
#pragma once

#include <filesystem>

#include "components/ScrollRectPage.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace examples {

class ShowcaseList : public engine::Behaviour {
 public:
  engine::Ref<ScrollRectPage> pages;
  int nodeCount = 10;
  int onePageCount = 4;

 protected:
  void FirstFrame() override;

 private:
  void Fill(int page);
};

class ShowcaseReceiver : public engine::Behaviour {
 protected:
  // Attaches before the frame's first frame, so OnStarted is heard too.
  void Created() override;
};

// The showcase app folder in the source tree.
std::filesystem::path ShowcaseFolder();
// Registers the sample behaviours. The showcase's sprites come from the
// asset table of its package (package.apk holds assets.json as
// "assets/assets.json").
void RegisterShowcase();

}  // namespace examples
