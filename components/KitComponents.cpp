// The kit's registrations: one block of fields per type.
#include "components/KitComponents.h"

#include "components/BehaviourFrame.h"
#include "components/ImageText.h"
#include "components/KitAnimationsAndButtons.h"
#include "components/LayoutHelpers.h"
#include "components/ScrollRectPage.h"
#include "components/TextAdapter.h"
#include "components/TextMeshModify.h"
#include "components/TextOutLine.h"
#include "components/ToggleFree.h"
#include "components/UpdateComponent.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/UiComponents.h"

namespace GamePlugin {
namespace {

// The game code's hooks (behaviour frame, update timer) and the toggle that
// calls hooks.
void RegisterHooksAndToggle() {
  // m_Delegate is not a field: the receiver is attached from code by SetDelegate, while m_KeyName
  // is plain data.
  engine::ComponentRegistry::Register<BehaviourFrame>("GamePlugin.BehaviourFrame")
      .Field("m_KeyName", &BehaviourFrame::m_KeyName);
  // The class is empty, so it is registered by name with no field to list.
  engine::ComponentRegistry::Register<MyBehaviour>("GamePlugin.MyBehaviour");
  engine::ComponentRegistry::Register<UpdateComponent>("GamePlugin.UpdateComponent")
      .Field("m_IsActived", &UpdateComponent::m_IsActived)
      .Field("m_FrameTime", &UpdateComponent::m_FrameTime);
  engine::ComponentRegistry::Register<ToggleFree>("GamePlugin.ToggleFree")
      .Field("isOn", &ToggleFree::isOn)
      .Field("graphic", &ToggleFree::graphic)
      .Field("targetGraphic", &ToggleFree::targetGraphic)
      .Field("interactable", &ToggleFree::interactable);
}

// Strings carry the GamePlugin prefix for types of that namespace and none for global ones. The
// leading `::` on the global types makes the lookup skip GamePlugin, where a type of the same name
// would otherwise be found first.
void RegisterTextEffects() {
  engine::ComponentRegistry::Register<TextOutLine>("GamePlugin.TextOutLine")
      .Field("m_size", &TextOutLine::m_size)
      .Field("m_glowColor", &TextOutLine::m_glowColor);
  engine::ComponentRegistry::Register<::TextMeshModify>("TextMeshModify")
      .Field("sHight", &::TextMeshModify::sHight)
      .Field("sRota", &::TextMeshModify::sRota)
      .Field("sTextCount", &::TextMeshModify::sTextCount);
  // imageTextMap is left out because FirstFrame builds it from imageDatas. The entries' own fields
  // come from ImageData::DescribeFields, and a text given here is drawn at the first frame.
  engine::ComponentRegistry::Register<ImageText>("GamePlugin.ImageText")
      .Field("imageDatas", &ImageText::imageDatas)
      .Field("tempTextNode", &ImageText::tempTextNode)
      .Field("text", &ImageText::text);
  engine::ComponentRegistry::Register<::TextAdapter>("TextAdapter").Field("m_MaxWidth", &::TextAdapter::m_MaxWidth);
}

void RegisterScrollViews() {
  // ScrollViewFields wraps the registration and returns something to chain on, so pageSpacing is
  // added after whatever it lists.
  engine::ScrollViewFields(engine::ComponentRegistry::Register<::ScrollRectPage>("ScrollRectPage"))
      .Field("pageSpacing", &::ScrollRectPage::pageSpacing);
  // No field of its own follows here, unlike the page view above.
  engine::ScrollViewFields(engine::ComponentRegistry::Register<::ScrollRectForDragCallback>("ScrollRectForDragCallback"));
}

void RegisterLayoutHelpers() {
  engine::ComponentRegistry::Register<::AutoDeviceSize>("AutoDeviceSize")
      .Field("centrePos", &::AutoDeviceSize::centrePos)
      .Field("isX", &::AutoDeviceSize::isX)
      .Field("isY", &::AutoDeviceSize::isY)
      .Field("isFollow", &::AutoDeviceSize::isFollow);
  // The fields are independent at this level: no rule here keeps isHorizontal and isVertical from
  // both being set.
  engine::ComponentRegistry::Register<::Billboard>("Billboard")
      .Field("m_Camera", &::Billboard::m_Camera)
      .Field("isSame2Camera", &::Billboard::isSame2Camera)
      .Field("isHorizontal", &::Billboard::isHorizontal)
      .Field("isVertical", &::Billboard::isVertical)
      .Field("isHorizontalRound", &::Billboard::isHorizontalRound)
      .Field("isVerticalRound", &::Billboard::isVerticalRound)
      .Field("isRoundCamera", &::Billboard::isRoundCamera);
  engine::ComponentRegistry::Register<::Delay>("Delay").Field("delayTime", &::Delay::delayTime);
  engine::ComponentRegistry::Register<::WeaponTag>("WeaponTag")
      .Field("x", &::WeaponTag::x)
      .Field("y", &::WeaponTag::y)
      .Field("w", &::WeaponTag::w)
      .Field("h", &::WeaponTag::h);
}

}  // namespace

// Single entry for the whole kit. It includes RegisterKitAnimationsAndButtons, so calling that
// separately as well would register the render types twice. A component type added to the kit
// needs its own block in one of the helpers reached from here.
void RegisterKitComponents() {
  RegisterHooksAndToggle();
  RegisterTextEffects();
  RegisterScrollViews();
  RegisterLayoutHelpers();
  RegisterKitAnimationsAndButtons();
}

}  // namespace GamePlugin
