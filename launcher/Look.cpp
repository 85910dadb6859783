// The debug button.
#include "launcher/Look.h"

#include "platform/assets/Template.h"
#include "platform/ui/Gui.h"

void Look::DrawGui() {
  if (!engine::Gui::Button({10, 10, 60, 30}, "Click") || templates.empty()) return;
  for (const auto& slot : templates) {
    engine::SceneObject* tmpl = slot.Get();
    if (!tmpl) continue;
    engine::SceneObject& copy = engine::Clone(*tmpl);
    copy.Activate(true);
  }
}
