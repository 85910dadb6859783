// Layout helpers: AutoDeviceSize places its object from a centre object by
// the screen's aspect ratio; Billboard turns its object towards a camera;
// Delay hides its object at its first frame and shows it after delayTime;
// WeaponTag carries four numbers for the game code.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"

class AutoDeviceSize : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> centrePos;  // the centre's object; required
  bool isX = false;
  bool isY = false;
  bool isFollow = false;

  // Re-place the object by the current screen; nothing while the centre is
  // absent or destroyed.
  void UpdatePos();
  void Follow();
  // The object's path: its ancestors' names then its own, joined by "/".
  static std::string NodePath(const engine::SceneObject& object);

 protected:
  void FirstFrame() override;
  void Frame() override;

 private:
  static float Aspect();
  float baseScale = 16.0f / 9.0f;
  engine::Vector3 basePos;
  float lastScale = 16.0f / 9.0f;
  bool inert_ = false;
};

class Billboard : public engine::Behaviour {
 public:
  engine::Ref<engine::Camera> m_Camera;  // required
  bool isSame2Camera = true;
  bool isHorizontal = false;
  bool isVertical = false;
  bool isHorizontalRound = false;
  bool isVerticalRound = false;
  bool isRoundCamera = false;

 protected:
  void FirstFrame() override;
  void Frame() override;

 private:
  // The first set flag decides; none keeps the rotation.
  void ApplyMode(engine::Camera& camera);
};

class Delay : public engine::Behaviour {
 public:
  float delayTime = 1;  // seconds of play time

  // Reached by name: activates the object.
  void DelayFunc();
  const engine::ReceiverTable& Receivers() const override;

 protected:
  void FirstFrame() override;
};

class WeaponTag : public engine::Behaviour {
 public:
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};
