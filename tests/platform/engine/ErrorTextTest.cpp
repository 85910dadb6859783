// The engine's own error texts: each reads "ENGINE: [path] what", with the
// path of the object it is about.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/engine/ErrorText.h"
#include "platform/engine/Errors.h"
#include "platform/engine/SceneObject.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::SceneObject;
using testing_support::TestScene;

class Quiet : public engine::Behaviour {
 public:
  engine::Routine Wait() { co_await engine::NextFrame{}; }
};

TEST(ErrorTextTest, JoinsTagSubjectAndWhat) {
  EXPECT_EQ(engine::ErrorText("NET", "http://h/x", "read timed out"), "NET: [http://h/x] read timed out");
  EXPECT_EQ(engine::ErrorText("KIT", "", "no path"), "KIT: [] no path");
}

TEST(ErrorTextTest, EngineMessagesNameThePathInBrackets) {
  struct Case {
    const char* name;
    std::function<void(SceneObject&)> act;  // on the object /Plain, with the inactive /Plain/Off below it
    const char* expected;
  };
  const Case cases[] = {
      {"a message nobody receives", [](SceneObject& o) { o.SendMessage("Nope"); },
       "ENGINE: [/Plain] SendMessage \"Nope\" has no receiver"},
      {"an unknown component type", [](SceneObject& o) { o.Add("NoSuchType"); },
       "ENGINE: [/Plain] no component type named \"NoSuchType\""},
      {"a routine on an inactive object",
       [](SceneObject& o) {
         Quiet& quiet = o.GetTransform().Child(0).Owner().Add<Quiet>();
         quiet.StartRoutine(quiet.Wait());
       },
       "ENGINE: [/Plain/Off] a routine cannot start on "},
      {"a delayed call of a missing method", [](SceneObject& o) { o.Add<Quiet>().CallLater("Missing", 0.0f); },
       "ENGINE: [/Plain] delayed call \"Missing\": "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestScene scene;
    SceneObject& plain = SceneObject::Create("Plain");
    SceneObject::Create("Off", &plain).Activate(false);
    c.act(plain);
    scene.Step();
    EXPECT_EQ(scene.Logs().Count(c.expected, engine::LogType::Error), 1);
  }
}

TEST(ErrorTextTest, MovingAnObjectUnderItselfIsRefusedWithItsPath) {
  TestScene scene;
  SceneObject& plain = SceneObject::Create("Plain");
  SceneObject& child = SceneObject::Create("Child", &plain);
  try {
    plain.GetTransform().MoveUnder(&child.GetTransform());
    FAIL() << "moved under its own child";
  } catch (const engine::StateError& e) {
    EXPECT_EQ(std::string(e.what()), "ENGINE: [/Plain] cannot move under itself");
  }
}

}  // namespace
