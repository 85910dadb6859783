// ShowcaseTrace: the render kit showcase's witness. In every GUI pass (put
// it on the scene's last object, so it runs after the cursor has drawn) it
// logs each change below its object's parent — or the scene, at the top —
// as one "[showcase] ..." line: a renderer's texture offset and main colour,
// an image's sprite, a texture the GUI drew, a particle system starting to
// emit, an animation starting or stopping, the hardware cursor. It also
// receives the action relay's messages and logs them.
#pragma once

#include <map>
#include <string>

#include "platform/engine/Component.h"

namespace examples {

class ShowcaseTrace : public engine::Behaviour {
 public:
  const engine::ReceiverTable& Receivers() const override;

 protected:
  void DrawGui() override;

 private:
  void Note(const std::string& key, const std::string& value);
  void OnActionStart();
  void OnActionComplete();

  std::map<std::string, std::string> last_;
};

// Registers the render showcase's "Showcase.Trace".
void RegisterRenderShowcase();

}  // namespace examples
