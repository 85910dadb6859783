// Aspect placement, camera-facing boards and delayed activation, in float.
#include "components/LayoutHelpers.h"

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"

// ---- AutoDeviceSize ---------------------------------------------------------

std::string AutoDeviceSize::NodePath(const engine::SceneObject& object) {
  std::string path = object.Name();
  for (const engine::Transform* p = object.GetTransform().Parent(); p; p = p->Parent()) {
    path = p->Owner().Name() + "/" + path;  // "{0}/{1}": ancestor, path so far
  }
  return path;
}

// Both sizes become float before the division, so 1920 by 1080 gives about 1.778 and not the
// integer quotient 1.
float AutoDeviceSize::Aspect() {
  return static_cast<float>(engine::Application::ScreenWidth()) /
         static_cast<float>(engine::Application::ScreenHeight());
}

// basePos gets one of two meanings here. With isFollow it is the offset from the object to the
// centre, otherwise the object's own position. Follow and UpdatePos each read it in their own
// sense, so isFollow must not change after this frame.
void AutoDeviceSize::FirstFrame() {
  engine::SceneObject* centre = centrePos.Get();
  if (!centre) {
    engine::LogError(" AutoDeviceSize 没有设置centrePos参数. nodePath:" + NodePath(Owner()));
    // Frame would otherwise work from a basePos that was not set.
    inert_ = true;
    return;
  }
  const engine::Vector3 own = Owner().GetTransform().Position();
  basePos = isFollow ? centre->GetTransform().Position() - own : own;
  // A screen of exactly baseScale then needs no placing; another aspect is handled by the next
  // Frame.
  lastScale = baseScale;
}

void AutoDeviceSize::Frame() {
  if (inert_) return;
  const float aspect = Aspect();
  // Exact comparison is enough, since an unchanged screen size gives the identical quotient.
  if (aspect == lastScale) return;
  lastScale = aspect;
  if (isFollow) {
    Follow();
  } else {
    UpdatePos();
  }
}

void AutoDeviceSize::Follow() {
  engine::SceneObject* centre = centrePos.Get();
  if (!centre) return;
  Owner().GetTransform().SetPosition(centre->GetTransform().Position() - basePos);
}

// Works from the stored basePos and not from the current position, so repeated calls do not add
// up. A wider screen stretches the x offset: at aspect 2, 9 becomes 10.125. A narrower one
// stretches z: at 4:3 the ratio is 0.75, so 3 becomes 4.
void AutoDeviceSize::UpdatePos() {
  engine::SceneObject* centre = centrePos.Get();
  if (!centre) return;
  const float aspect = Aspect();
  const engine::Vector3 c = centre->GetTransform().Position();
  engine::Vector3 offset = basePos - c;
  if (isX && aspect > baseScale) offset.x = offset.x * aspect / baseScale;
  if (isY && aspect < baseScale) offset.z = offset.z / (aspect / baseScale);
  Owner().GetTransform().SetPosition(c + offset);
}

// ---- Billboard --------------------------------------------------------------

void Billboard::FirstFrame() {
  engine::Camera* camera = m_Camera.Get();
  if (!camera) return;
  Owner().GetTransform().SetRotation(camera->Rotation());
  ApplyMode(*camera);
}

void Billboard::Frame() {
  if (engine::Camera* camera = m_Camera.Get()) ApplyMode(*camera);
}

// The order of the tests is the priority. isSame2Camera is true by default and has to be cleared
// before another mode can apply.
void Billboard::ApplyMode(engine::Camera& camera) {
  using engine::Quaternion;
  using engine::Vector3;
  const Vector3 down{0, -1, 0}, up{0, 1, 0};
  const Vector3 c = camera.Position(), p = Owner().GetTransform().Position();
  const Vector3 forward = camera.Forward();
  const Vector3 flatForward = engine::Normalized({forward.x, 0, forward.z});
  // The round modes use the direction from the camera to this object, so boards in different
  // places turn differently; flatForward is the same for all boards of one camera.
  const Vector3 flatAway = engine::Normalized({p.x - c.x, 0, p.z - c.z});
  engine::Transform& t = Owner().GetTransform();
  if (isSame2Camera) {
    t.SetRotation(camera.Rotation());
  } else if (isHorizontal) {
    t.SetRotation(Quaternion::LookRotation(down, forward));
  } else if (isVertical) {
    t.SetRotation(Quaternion::LookRotation(flatForward, up));
  } else if (isHorizontalRound) {
    t.SetRotation(Quaternion::LookRotation(down, flatAway));
  } else if (isVerticalRound) {
    t.SetRotation(Quaternion::LookRotation(flatAway, up));
  } else if (isRoundCamera) {
    t.SetRotation(Quaternion::LookRotation(p - c, up));
  }
}

// ---- Delay ------------------------------------------------------------------

const engine::ReceiverTable& Delay::Receivers() const {
  static const auto table = engine::ReceiverTable::Extend(Behaviour::Receivers()).Receive("DelayFunc", &Delay::DelayFunc);
  return table;
}

void Delay::FirstFrame() {
  Owner().Activate(false);
  // The name must match the one registered in Receivers. The call has to arrive while the object
  // is inactive, because DelayFunc is what activates it again.
  CallLater("DelayFunc", delayTime);
}

void Delay::DelayFunc() { Owner().Activate(true); }
