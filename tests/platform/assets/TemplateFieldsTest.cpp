// Scene data: every field kind read from a template and written back,
// references resolved inside an instance and kept inside a clone, and the
// scene helpers (clone, detach all children, every component below).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/assets/AssetTableFile.h"
#include "platform/assets/Template.h"
#include "platform/engine/AssetTable.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Errors.h"
#include "platform/engine/SceneObject.h"
#include "tests/testing/TestScene.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using testing_support::TestScene;

// Gives the tests a component to refer to through Ref<Mark>, and one that several objects can
// carry when GetAllBelow collects them.
class Mark : public engine::Behaviour {
 public:
  std::string tag;
};

// Stored in templates as its number, so 2 reads as Fast. The underlying type sets the accepted
// range: 255 is the largest value that fits, and 256 is refused in the error cases.
enum class Mode : std::uint8_t { Off, Slow, Fast };

// A record nested in a component, both on its own and in a list. DescribeFields gives the names
// used in the data, and its order is the order in which the writer puts them out, so kFields has
// to follow it.
struct Slot {
  std::string label;
  int count = 0;
  Ref<SceneObject> target;
  std::vector<engine::Vector2> points;
  static void DescribeFields(engine::RecordFields<Slot>& f) {
    f.Field("label", &Slot::label).Field("count", &Slot::count).Field("target", &Slot::target).Field("points", &Slot::points);
  }
};

// Holds a member for each field kind under test. A new member takes part only once it is
// registered in SetUp, and then kFields needs its value at the same position, or the round trip no
// longer compares equal.
class Everything : public engine::Behaviour {
 public:
  bool flag = false;
  int small = 0;
  std::int64_t big = 0;
  float single = 0;
  double wide = 0;
  std::string text;
  Mode mode = Mode::Off;
  engine::Vector2 v2;
  engine::Vector3 v3;
  engine::Color tint;
  Ref<SceneObject> object;
  Ref<Mark> mark;
  engine::SpriteName sprite;
  engine::TextureName texture;
  std::vector<int> numbers;
  std::vector<Ref<SceneObject>> templates;
  Slot slot;
  std::vector<Slot> slots;
};

// A base with a field and a value behind a setter, and a type derived from
// it that registers both as its own.
class Labelled : public engine::Behaviour {
 public:
  int level = 0;
  int labelSets = 0;
  // Counts its calls, so a test can tell one set from two; setting the same text twice would leave
  // Label() looking the same.
  void SetLabel(std::string text) {
    label_ = std::move(text);
    ++labelSets;
  }
  const std::string& Label() const { return label_; }

 private:
  std::string label_;
};

// Adds one field of its own, so its registration mixes a member declared here with members that
// belong to the base.
class Derived : public Labelled {
 public:
  float own = 0;
};

// Every kind, in registration order, as the writer writes it.
constexpr const char* kFields =
    R"({"flag":true,"small":-2147483648,"big":9007199254740993,"single":0.1,"wide":1e-300,"text":"a \"q\" é",)"
    R"("mode":2,"v2":[1.5,-2.0],"v3":[0.0,1.0,2.0],"tint":[1.0,0.5,0.25,0.0],"object":{"ref":"Child"},)"
    R"("mark":{"ref":"Child/Deep"},"sprite":"btn_ok","texture":null,"numbers":[1,2,3],)"
    R"("templates":[{"ref":""},null,{"ref":"Child/Deep"}],)"
    R"("slot":{"label":"one","count":7,"target":{"ref":"#2"},"points":[[1.0,2.0]]},)"
    R"("slots":[{"label":"","count":0,"target":null,"points":[]}]})";

// Puts `fields` on the root of a fixed tree: "Child" with an inactive "Deep" below it, then two
// objects named "Twin". The text is also the expected output of the writer, so key order, the
// absence of spaces and the spelled-out defaults such as "active":true matter. The equal names
// make a path by name ambiguous, which is why kFields reaches the second one as "#2".
std::string Instance(const std::string& fields) {
  return R"({"name":"Root","active":true,"components":[{"type":"Test.Everything","fields":)" + fields +
         R"(}],"children":[{"name":"Child","active":true,"components":[],"children":[)"
         R"({"name":"Deep","active":false,"components":[{"type":"Test.Mark","enabled":false,"fields":{"tag":"d"}}],"children":[]}]},)"
         R"({"name":"Twin","active":true,"components":[],"children":[]},)"
         R"({"name":"Twin","active":true,"components":[],"children":[]}]})";
}

class TemplateFieldsTest : public ::testing::Test {
 protected:
  // The order of the Field calls is the order in which the fields are written, so it has to match
  // kFields.
  void SetUp() override {
    engine::ComponentRegistry::Register<Mark>("Test.Mark").Field("tag", &Mark::tag);
    engine::ComponentRegistry::Register<Everything>("Test.Everything")
        .Field("flag", &Everything::flag)
        .Field("small", &Everything::small)
        .Field("big", &Everything::big)
        .Field("single", &Everything::single)
        .Field("wide", &Everything::wide)
        .Field("text", &Everything::text)
        .Field("mode", &Everything::mode)
        .Field("v2", &Everything::v2)
        .Field("v3", &Everything::v3)
        .Field("tint", &Everything::tint)
        .Field("object", &Everything::object)
        .Field("mark", &Everything::mark)
        .Field("sprite", &Everything::sprite)
        .Field("texture", &Everything::texture)
        .Field("numbers", &Everything::numbers)
        .Field("templates", &Everything::templates)
        .Field("slot", &Everything::slot)
        .Field("slots", &Everything::slots);
    // Sprite names are looked up in the asset table while a template is read, so "btn_ok" must be
    // listed before a test spawns kFields; a name not in the table is a FormatError.
    engine::AssetTable::Add({"btn_ok", engine::AssetType::Sprite, 0, 0, "ui"});
    engine::AssetTable::Add({"ui", engine::AssetType::Texture, 256, 128, ""});
  }
  // The registry and the asset table are reached through static calls, so what SetUp adds would
  // otherwise carry over into later tests.
  void TearDown() override {
    engine::ComponentRegistry::Unregister("Test.");
    engine::AssetTable::Clear();
  }
  // Varies just the root's fields; the tree around them is fixed, so paths such as "Child/Deep"
  // and "#2" mean the same objects in each test that uses it.
  SceneObject& Spawn(const std::string& fields) {
    return engine::Spawn(engine::json::Parse(Instance(fields)));
  }
  // Built with the fixture, before SetUp, and destroyed after TearDown, so it outlasts the
  // registration of the types whose components it may hold.
  TestScene scene;
};

TEST_F(TemplateFieldsTest, EveryKindReadsFromATemplateAndWritesBackTheSame) {
  SceneObject& root = Spawn(kFields);
  const Everything& e = *root.Get<Everything>();
  SceneObject& child = *root.GetTransform().Find("Child");
  SceneObject& deep = *root.GetTransform().Find("Child/Deep");
  EXPECT_EQ(e.small, INT32_MIN);
  // This is 2^53 + 1, which a double cannot hold: read by way of a double it would come back as
  // 9007199254740992.
  EXPECT_EQ(e.big, 9007199254740993);
  EXPECT_EQ(e.mode, Mode::Fast);
  EXPECT_EQ(e.tint.g, 0.5f);
  EXPECT_EQ(e.object.Get(), &child);
  // The data names an object by path ("Child/Deep"); for a Ref to a component type, the reference
  // ends up at that object's Mark.
  EXPECT_EQ(e.mark.Get(), deep.Get<Mark>());
  ASSERT_NE(e.sprite.Entry(), nullptr);
  EXPECT_EQ(e.sprite.Entry()->texture, "ui");
  EXPECT_FALSE(e.texture);
  // An empty path means the root of the instance, whereas null in the next element leaves the
  // reference empty.
  EXPECT_EQ(e.templates[0].Get(), &root);
  EXPECT_FALSE(e.templates[1]);
  // Indexes count from 0 over all children: "Child" is #0 and the two twins are #1 and #2.
  EXPECT_EQ(e.slot.target.Get(), &root.GetTransform().Child(2).Owner());  // the second "Twin"
  EXPECT_EQ(e.slot.points[0].y, 2.0f);
  EXPECT_FALSE(deep.Get<Mark>()->IsEnabled());

  // Comparing the whole text also covers values not checked above, such as the float 0.1, which
  // must come out as 0.1 and not as the longer digits of its double value.
  const std::string written = engine::json::Write(engine::WriteTemplate(root));
  EXPECT_EQ(written, Instance(kFields));
}

// In C++ `&Derived::level` has the type `int Labelled::*`, and the accessors likewise belong to
// Labelled, so Field has to accept pointers to members of a base of the registered type.
TEST_F(TemplateFieldsTest, ABasesFieldsAndAccessorsRegisterOnADerivedTypeAsItsOwn) {
  engine::ComponentRegistry::Register<Derived>("Test.Derived")
      .Field("own", &Derived::own)
      .Field("level", &Derived::level)
      .Field("label", &Derived::SetLabel, &Derived::Label);
  const auto tmpl = [](const std::string& fields) {
    return R"({"name":"Root","active":true,"components":[{"type":"Test.Derived","fields":)" + fields +
           R"(}],"children":[]})";
  };
  const std::string fields = R"({"own":0.5,"level":-3,"label":"a:B;c:D"})";
  SceneObject& root = engine::Spawn(engine::json::Parse(tmpl(fields)));
  const Derived& d = *root.Get<Derived>();
  EXPECT_EQ(d.own, 0.5f);
  EXPECT_EQ(d.level, -3);
  EXPECT_EQ(d.Label(), "a:B;c:D");
  // Reading the template must go through the setter exactly once.
  EXPECT_EQ(d.labelSets, 1);
  EXPECT_EQ(engine::json::Write(engine::WriteTemplate(root)), tmpl(fields));

  // A value of the wrong kind names the field, through the base's member or its setter alike.
  const struct {
    const char* fields;
    const char* message;
  } cases[] = {
      {R"({"level":"x"})", "field \"level\": an integer expected, got text \"x\""},
      {R"({"label":7})", "field \"label\": a text expected, got integer 7"},
  };
  for (const auto& c : cases) {
    try {
      engine::Spawn(engine::json::Parse(tmpl(c.fields)));
      ADD_FAILURE() << c.fields << " was taken";
    } catch (const engine::FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// Covers values just outside a range (2147483648 is one above the largest 32-bit integer) as well
// as wrong kinds. The messages give the place inside a field too: "tint[2]" is the third number,
// "slots[0].count" a member of the first record.
TEST_F(TemplateFieldsTest, AValueOfTheWrongKindIsAFormatErrorAndLeavesNothing) {
  const struct {
    const char* fields;
    const char* message;
  } cases[] = {
      {R"({"small":2147483648})", "field \"small\": an integer within 32 bits expected, got integer 2147483648"},
      {R"({"big":1e300})", "field \"big\": an integer expected, got number 1e+300"},
      {R"({"mode":256})", "field \"mode\": an integer of the enumeration's range expected"},
      {R"({"v2":[1,2,3]})", "field \"v2\": a list of 2 numbers expected, got a list of 3"},
      {R"({"tint":[1,1,"x",1]})", "field \"tint[2]\": a number expected, got text \"x\""},
      {R"({"sprite":"nope"})", "field \"sprite\": no sprite named \"nope\" in the asset table"},
      {R"({"object":"Child"})", "field \"object\": a reference expected, got text \"Child\""},
      {R"({"object":{"ref":3}})", "a reference path must be a text or null"},
      {R"({"slot":{"colour":1}})", "field \"slot\": no field \"colour\""},
      {R"({"slots":[{"count":1.5}]})", "field \"slots[0].count\": an integer expected, got number 1.5"},
      {R"({"numbers":{"a":1}})", "field \"numbers\": a list expected, got a record"},
  };
  // Taken before the first case and compared after each one with no scene step in between, so a
  // failed spawn has to remove its objects and components at once.
  const std::size_t live = engine::Object::LiveCount();
  for (const auto& c : cases) {
    try {
      Spawn(c.fields);
      ADD_FAILURE() << c.fields << " was taken";
    } catch (const engine::FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(engine::Object::LiveCount(), live) << c.fields;
  }
}

// A reference that cannot be resolved does not stop the spawn, unlike a value of the wrong kind.
// "Child/Gone" and "#9" name no object, while "Twin" is found but carries no Mark, which gives a
// different message.
TEST_F(TemplateFieldsTest, AReferenceToAMissingPathIsLoggedAndLeavesTheFieldEmpty) {
  SceneObject& root = Spawn(R"({"object":{"ref":"Child/Gone"},"mark":{"ref":"Twin"},"templates":[{"ref":"#9"}]})");
  const Everything& e = *root.Get<Everything>();
  EXPECT_FALSE(e.object);
  EXPECT_FALSE(e.mark);
  // The list keeps its length when an element does not resolve, so the positions of the others
  // would not shift.
  ASSERT_EQ(e.templates.size(), 1u);
  EXPECT_FALSE(e.templates[0]);
  EXPECT_EQ(scene.Logs().Count(
                "template \"Root\".components[0].object: no object at path \"Child/Gone\" from /Root"),
            1);
  EXPECT_EQ(scene.Logs().Count("ENGINE: [/Root/Twin] field \"mark\": no component of the referenced type"), 1);
  EXPECT_EQ(scene.Logs().Count(
                "template \"Root\".components[0].templates[0]: no object at path \"#9\" from /Root"),
            1);
}

TEST_F(TemplateFieldsTest, ACloneKeepsReferencesInsideItInsideTheCopyAndOthersAsTheyWere) {
  SceneObject& outside = SceneObject::Create("Outside");
  SceneObject& parent = SceneObject::Create("Parent");
  SceneObject& root = Spawn(kFields);
  // kFields leaves this target null; it now points outside the tree being cloned, where there is
  // no counterpart in the copy to switch to.
  root.Get<Everything>()->slots[0].target = &outside;
  // Changes the first twin after the spawn, so the check below shows that a clone takes the
  // object's present state and not that of the template it came from.
  root.GetTransform().Child(1).Owner().Activate(false);

  SceneObject& copy = engine::Clone(root, &parent);
  const Everything& e = *copy.Get<Everything>();
  EXPECT_EQ(copy.GetTransform().Parent(), &parent.GetTransform());
  EXPECT_EQ(e.object.Get(), copy.GetTransform().Find("Child"));
  EXPECT_EQ(e.mark.Get(), copy.GetTransform().Find("Child/Deep")->Get<Mark>());
  // A reference to the cloned root itself counts as inside, so it moves to the copy as well.
  EXPECT_EQ(e.templates[0].Get(), &copy);
  EXPECT_EQ(e.slot.target.Get(), &copy.GetTransform().Child(2).Owner());
  EXPECT_EQ(e.slots[0].target.Get(), &outside);
  EXPECT_FALSE(copy.GetTransform().Child(1).Owner().IsSelfActive());
  EXPECT_FALSE(copy.GetTransform().Find("Child/Deep")->Get<Mark>()->IsEnabled());
  EXPECT_EQ(copy.GetTransform().Find("Child/Deep")->Get<Mark>()->tag, "d");
}

// Sends one tree down two routes, by template and by direct clone, and requires the same result
// and the same log messages. This includes what a template cannot express: a reference to the
// second "Outside" turns into one to the first.
TEST_F(TemplateFieldsTest, ACloneIsWhatASpawnOfItsWrittenTemplateGives) {
  // Two top objects of one name: a path from the top finds the first, in both.
  SceneObject::Create("Outside");
  SceneObject& second = SceneObject::Create("Outside");
  SceneObject& root = Spawn(kFields);
  Everything& e = *root.Get<Everything>();
  e.slots[0].target = &second;
  e.slot.target = &root.GetTransform().Child(1).Owner();  // the first "Twin": saved by index
  root.GetTransform().Child(0).Owner().GetTransform().SetLocalPosition({1, 2, 3});
  root.GetTransform().Child(2).Owner().GetTransform().SetLocalScale({2, 2, 2});
  root.GetTransform().Child(1).Owner().Activate(false);
  // The slash put into the name below makes the saved path read as a child "Name" under an object
  // "Odd", so resolving it fails and both routes have something to log.
  SceneObject& odd = SceneObject::Create("Odd");
  e.object = &odd;
  odd.SetName("Odd/Name");  // saved by its path from the top, which names nothing
  // Drops earlier messages, so that each dump below holds what one route logged and the two can be
  // compared.
  scene.Logs().Clear();

  SceneObject& viaText = engine::Spawn(engine::WriteTemplate(root));
  const auto textLogs = scene.Logs().Dump();
  scene.Logs().Clear();
  SceneObject& copy = engine::Clone(root);
  EXPECT_EQ(scene.Logs().Dump(), textLogs);
  // Without this check, two empty logs would also pass as equal.
  EXPECT_NE(textLogs.find("no object at path"), std::string::npos) << textLogs;
  // The two results are separate objects with different addresses, so they are compared as written
  // text.
  EXPECT_EQ(engine::json::Write(engine::WriteTemplate(copy)), engine::json::Write(engine::WriteTemplate(viaText)));
  const Everything& c = *copy.Get<Everything>();
  EXPECT_EQ(c.slots[0].target.Get(), SceneObject::Find("/Outside"));
  // `e` still refers to the second object, so the copy differs from its original here, although a
  // clone into the same scene could have kept the pointer.
  EXPECT_NE(c.slots[0].target.Get(), &second);
  EXPECT_EQ(c.slot.target.Get(), &copy.GetTransform().Child(1).Owner());
  EXPECT_EQ(copy.GetTransform().Child(0).Owner().GetTransform().LocalPosition(), (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(copy.GetTransform().CountChildren(), 3u);
}

TEST_F(TemplateFieldsTest, AnErrorDeepInATemplateNamesItsPlaceFromTheRoot) {
  // Places `inner` as the second child of "A", after "x", so the expected places contain
  // children[1] and the index cannot pass by being 0 by default.
  const auto deep = [](const std::string& inner) {
    return R"({"name":"Root","children":[{"name":"A","children":[{"name":"x"},)" + inner + "]}]}";
  };
  // An object's name joins the place only for errors found after its head is read: a bad
  // "position" is reported at `children[1] "B".position`, but a bad "active" at
  // `children[1].active`, without the name. The same holds for the root, where a bad "active"
  // gives `template.active` even though the name "R" is there.
  const struct {
    std::string tmpl;
    const char* message;
  } cases[] = {
      {deep(R"({"name":"B","components":[{"type":"Test.Mark","fields":{"tag":1}}]})"),
       R"(template "Root".children[0] "A".children[1] "B".components[0]: field "tag": )"},
      {deep(R"({"name":"B","components":[{"type":"Test.Mark","fields":{"nope":1}}]})"),
       R"(template "Root".children[0] "A".children[1] "B".components[0]: Test.Mark has no field "nope")"},
      {deep(R"({"name":"B","components":[{},{"type":"Nope"}]})"),
       R"(template "Root".children[0] "A".children[1] "B".components[0].type: string expected, got nothing)"},
      {deep(R"({"name":"B","components":[{"type":"Nope"}]})"),
       R"(template "Root".children[0] "A".children[1] "B".components[0]: no component type named "Nope")"},
      {deep("7"), R"(template "Root".children[0] "A".children[1]: object expected, got integer)"},
      {deep(R"({"name":"B","active":1})"), R"(template "Root".children[0] "A".children[1].active: bool expected)"},
      {deep(R"({"name":"B","position":[1]})"),
       R"(template "Root".children[0] "A".children[1] "B".position: a list of 3 numbers expected)"},
      {deep(R"({"name":"B","children":{}})"),
       R"(template "Root".children[0] "A".children[1] "B".children: array expected, got object)"},
      {R"({"name":5})", "template.name: string expected, got integer"},
      {R"({"name":"R","active":"yes"})", "template.active: bool expected, got string"},
  };
  const std::size_t live = engine::Object::LiveCount();
  for (const auto& c : cases) {
    try {
      engine::Spawn(engine::json::Parse(c.tmpl));
      ADD_FAILURE() << c.tmpl << " was taken";
    } catch (const engine::FormatError& e) {
      // The position must be 0, so the message has to start with the place; the other tests here
      // accept their fragment anywhere in the message.
      EXPECT_EQ(std::string(e.what()).find(c.message), 0u) << e.what();
    }
    // By the time the inner object fails, its parents and the sibling "x" may exist already; none
    // of them may remain.
    EXPECT_EQ(engine::Object::LiveCount(), live) << c.tmpl;
  }
  // A reference that names nothing is logged with its place too.
  engine::Spawn(engine::json::Parse(
      deep(R"({"name":"B","components":[{"type":"Test.Everything","fields":{"templates":[null,{"ref":"Q"}]}}]})")));
  // The null before it counts, so the reference is templates[1]. The path is resolved from the
  // root of the instance, not from "B", which is why the message ends in "from /Root".
  EXPECT_EQ(scene.Logs().Count(R"(template "Root".children[0] "A".children[1] "B".components[0].templates[1]: )"
                               R"(no object at path "Q" from /Root)"),
            1);
}

TEST_F(TemplateFieldsTest, AnObjectWithAnUnregisteredComponentIsNotCloned) {
  SceneObject& original = SceneObject::Create("Plain");
  original.Add<Mark>();
  // Done after the Mark is added, so the object holds a live component whose type the registry no
  // longer knows.
  engine::ComponentRegistry::Unregister("Test.Mark");
  // Counts the original too, so equality afterwards means that it stayed and no partial copy was
  // left.
  const std::size_t live = engine::Object::LiveCount();
  EXPECT_THROW(engine::Clone(original), engine::FormatError);
  EXPECT_EQ(engine::Object::LiveCount(), live);
  // The same message as writing it gives.
  try {
    // EXPECT_THROW above already requires the exception; this second call is there to read its
    // message, which names the object by its path.
    engine::Clone(original);
  } catch (const engine::FormatError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot write /Plain: its component "), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(" is not a registered type"), std::string::npos) << e.what();
  }
}

// The search includes the object it starts from (m0), and components on one object come in the
// order they were added (m1 before m2). "Under" is active itself but sits below the inactive
// "Hidden", so m3 appears only when true is passed.
TEST_F(TemplateFieldsTest, GetAllBelowFindsEveryComponentInTreeOrder) {
  SceneObject& root = SceneObject::Create("Root");
  SceneObject& a = SceneObject::Create("A", &root);
  SceneObject& hidden = SceneObject::Create("Hidden", &root);
  SceneObject& under = SceneObject::Create("Under", &hidden);
  Mark& m0 = root.Add<Mark>();
  Mark& m1 = a.Add<Mark>();
  Mark& m2 = a.Add<Mark>();
  Mark& m3 = under.Add<Mark>();
  hidden.Activate(false);
  EXPECT_EQ(root.GetAllBelow<Mark>(), (std::vector<Mark*>{&m0, &m1, &m2}));
  EXPECT_EQ(root.GetAllBelow<Mark>(true), (std::vector<Mark*>{&m0, &m1, &m2, &m3}));
  engine::Component::Destroy(m1);
  // The result is checked after a step, so the test does not say whether a destroyed component is
  // still listed before it.
  scene.Step();
  EXPECT_EQ(root.GetAllBelow<Mark>(true), (std::vector<Mark*>{&m0, &m2, &m3}));
}

TEST_F(TemplateFieldsTest, DetachChildrenMovesEveryChildToTheTopInOrder) {
  SceneObject& root = SceneObject::Create("Root");
  SceneObject& a = SceneObject::Create("A", &root);
  SceneObject& b = SceneObject::Create("B", &root);
  // Deactivates the parent alone: "A" keeps its own active flag and is inactive only through the
  // tree, so detaching makes it active again without a call on it.
  root.Activate(false);
  EXPECT_FALSE(a.IsActiveInTree());
  root.GetTransform().DetachChildren();
  EXPECT_EQ(root.GetTransform().CountChildren(), 0u);
  EXPECT_EQ(a.GetTransform().Parent(), nullptr);
  EXPECT_TRUE(a.IsActiveInTree());
  // Compares the two positions with each other and not with fixed numbers, since "Root" is at the
  // top level as well.
  EXPECT_LT(a.GetTransform().IndexInParent(), b.GetTransform().IndexInParent());
}

}  // namespace

namespace {

TEST(AssetTableFile, ReadsEveryKindAndNamesTheTableInItsErrors) {
  // This test has no fixture, so it empties the shared table itself, here and again at the end.
  engine::AssetTable::Clear();
  engine::AddAssetTable(*engine::json::Parse(R"({"textures": [{"name": "ui", "width": 256, "height": 128}],
      "sprites": [{"name": "ok", "texture": "ui"}], "materials": [{"name": "glow"}]})"), "t.json");
  const engine::AssetEntry* texture = engine::AssetTable::Find(engine::AssetType::Texture, "ui");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->width, 256);
  EXPECT_EQ(texture->height, 128);
  EXPECT_EQ(engine::AssetTable::Find(engine::AssetType::Sprite, "ok")->texture, "ui");
  EXPECT_NE(engine::AssetTable::Find(engine::AssetType::Material, "glow"), nullptr);
  // Lookup goes by kind and name together, so the texture "ui" does not answer for a sprite of
  // that name.
  EXPECT_EQ(engine::AssetTable::Find(engine::AssetType::Sprite, "ui"), nullptr);  // another kind
  // The three tables fail in different ways: a texture without its sizes, a sprite without a name,
  // and an object where a list belongs.
  for (const char* bad : {R"({"textures": [{"name": "x"}]})", R"({"sprites": [{"texture": "ui"}]})",
                          R"({"sprites": {"name": "x"}})"}) {
    try {
      engine::AddAssetTable(*engine::json::Parse(bad), "t.json");
      ADD_FAILURE() << bad;
    } catch (const engine::FormatError& e) {
      // "t.json" is the label passed to AddAssetTable, not a file that is opened here; it must
      // stand at the start of the message.
      EXPECT_TRUE(std::string(e.what()).starts_with("ASSETS: [t.json] ")) << e.what();
    }
  }
  engine::AssetTable::Clear();
}

}  // namespace
