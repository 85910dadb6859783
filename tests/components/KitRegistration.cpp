// Registers the engine's, the UI's and the kit's component types once for
// every test of this binary (clones and templates need them).
#include <gtest/gtest.h>

#include "components/KitComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/UiComponents.h"

namespace {

class KitRegistration : public ::testing::Environment {
 public:
  void SetUp() override {
    engine::RegisterRenderComponents();
    engine::RegisterUiComponents();
    GamePlugin::RegisterKitComponents();
  }
};

const auto* const g_registration = ::testing::AddGlobalTestEnvironment(new KitRegistration);

}  // namespace
