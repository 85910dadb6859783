// The render kit's registrations: one block of fields per type.
#include "components/KitAnimationsAndButtons.h"

#include "components/AnimCursor.h"
#include "components/ButtonImages.h"
#include "components/ButtonState.h"
#include "components/AnimImage.h"
#include "components/MatColorAni.h"
#include "components/ParticleAnimSync.h"
#include "components/SpriteAnimation.h"
#include "components/UVRotate.h"
#include "components/UvAnimation.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace GamePlugin {
namespace {

using engine::ComponentRegistry;

// Each field pairs a string with a member pointer, so renaming a member must be followed here,
// while the string can stay.
void RegisterTextureAnimations() {
  ComponentRegistry::Register<SpriteAnimation>("SpriteAnimation")
      .Field("materialID", &SpriteAnimation::materialID)
      .Field("x", &SpriteAnimation::x)
      .Field("y", &SpriteAnimation::y)
      .Field("FPS", &SpriteAnimation::FPS)
      .Field("reverse", &SpriteAnimation::reverse);
  ComponentRegistry::Register<UVRotate>("UVRotate").Field("mode", &UVRotate::mode);
  ComponentRegistry::Register<UvAnimation>("UvAnimation")
      .Field("rotation", &UvAnimation::rotation)
      .Field("playMode", &UvAnimation::playMode)
      .Field("delay", &UvAnimation::delay)
      .Field("uvAnimationTileX", &UvAnimation::uvAnimationTileX)
      .Field("uvAnimationTileY", &UvAnimation::uvAnimationTileY)
      .Field("framesPerSecond", &UvAnimation::framesPerSecond)
      .Field("offsetSpeed", &UvAnimation::offsetSpeed);
  ComponentRegistry::Register<vq::MatColorAni>("vq.MatColorAni")
      .Field("_name", &vq::MatColorAni::_name)
      .Field("_color", &vq::MatColorAni::_color)
      .Field("renders", &vq::MatColorAni::renders);
}

void RegisterImageAnimations() {
  // m_ImageCom may stay empty, since FirstFrame then takes the image on the same object. m_Index
  // and m_PreTime are left out because FirstFrame starts them afresh.
  ComponentRegistry::Register<AnimImage>("AnimImage")
      .Field("m_Images", &AnimImage::m_Images)
      .Field("m_time", &AnimImage::m_time)
      .Field("m_isLoop", &AnimImage::m_isLoop)
      .Field("m_ImageCom", &AnimImage::m_ImageCom);
  // m_time 0 means something else here than above: AnimImage then changes as soon as any time has
  // passed, while AnimCursor stops animating and sets frame 0 once.
  ComponentRegistry::Register<AnimCursor>("AnimCursor")
      .Field("m_Cursors", &AnimCursor::m_Cursors)
      .Field("m_time", &AnimCursor::m_time)
      .Field("IsGuiCursor", &AnimCursor::IsGuiCursor)
      .Field("m_CursorMode", &AnimCursor::m_CursorMode);
  ComponentRegistry::Register<ParticleAnimSync>("ParticleAnimSync");
  ComponentRegistry::Register<ParticleScaler>("ParticleScaler")
      .Field("particleScale", &ParticleScaler::particleScale)
      .Field("alsoScaleObject", &ParticleScaler::alsoScaleObject);
}

void RegisterButtonHelpers() {
  // The button is not a field: Created looks it up on the owner, so the component belongs on the
  // button's own object.
  ComponentRegistry::Register<SetButtonImage>("SetButtonImage").Field("m_Disable", &SetButtonImage::m_Disable);
  // An empty m_targetGraphic is filled in by Created from the object's button or toggle. The
  // recorded text colours are left out, as FirstFrame rebuilds them.
  ComponentRegistry::Register<SetButtonTextDisableColor>("SetButtonTextDisableColor")
      .Field("m_targetGraphic", &SetButtonTextDisableColor::m_targetGraphic)
      .Field("m_DisableTexts", &SetButtonTextDisableColor::m_DisableTexts)
      .Field("m_DisableTextColor", &SetButtonTextDisableColor::m_DisableTextColor);
  // The three looks are nested records whose own fields come from OnState::DescribeFields. `old`
  // is left out because FirstFrame captures it from the live object.
  ComponentRegistry::Register<ButtonState>("ButtonState")
      .Field("OnEnter", &ButtonState::OnEnter)
      .Field("OnDown", &ButtonState::OnDown)
      .Field("OnUp", &ButtonState::OnUp);
  using Hover = ButtonForEnterLeaveCallback;
  // The listeners go through a setter and getter pair, not a member pointer. The enter and exit
  // callbacks are not fields here, so code has to attach them.
  ComponentRegistry::Register<Hover>("ButtonForEnterLeaveCallback")
      .Field("interactable", &Hover::interactable)
      .Field("targetGraphic", &Hover::targetGraphic)
      .Field("listeners", &Hover::SetListeners, &Hover::Listeners);
}

}  // namespace

// RegisterKitComponents runs this as its last step; the three helpers do not use one another's
// results.
void RegisterKitAnimationsAndButtons() {
  RegisterTextureAnimations();
  RegisterImageAnimations();
  RegisterButtonHelpers();
}

}  // namespace GamePlugin
