// bench_engine's section: colliders, their teardown, the UI pointer, the canvas.
//
// Each figure times one frame pass (or the teardown) alone: a stamp joined to
// the pass before it and one joined after the measured pass's own work, so
// the other passes of the frame do not count. The plain loop beside it makes
// one indirect virtual call per object (or, for the text rebuild, fills the
// same quads into a stream and copies them out).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/EngineBench.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Collider.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiPointer.h"
#include "tests/testing/TestScene.h"
#include "tests/testing/UiNode.h"

namespace bench {
namespace {

using engine::SceneObject;

// The per-object step of the plain loops: one indirect call, two types so
// that the call stays indirect.
struct Step {
  virtual ~Step() = default;
  virtual void Run() = 0;
  float value = 0;
};
struct StepA final : Step {
  void Run() override { value += 1; }
};
struct StepB final : Step {
  void Run() override { value -= 1; }
};

class PlainLoop {
 public:
  explicit PlainLoop(int objects) {
    for (int i = 0; i < objects; ++i) {
      steps_.push_back(i % 2 ? std::unique_ptr<Step>(new StepA) : std::unique_ptr<Step>(new StepB));
    }
  }
  // Nanoseconds per object of `rounds` passes over the objects.
  double Time(int rounds) {
    return NanosPerObject(static_cast<int>(steps_.size()), rounds, [this] {
      for (const auto& step : steps_) step->Run();
    });
  }

 private:
  std::vector<std::unique_ptr<Step>> steps_;
};

// Times one frame pass: from the end of `before` to the end of `pass` (a
// probe runs after its pass's own work, the service's included).
class PassTimer {
 public:
  PassTimer(engine::Engine& engine, engine::FramePass before, engine::FramePass pass) : engine_(engine) {
    ids_[0] = engine.JoinPass(before, [this] { start_ = Clock::now(); });
    ids_[1] = engine.JoinPass(pass, [this] {
      nanos_ += std::chrono::duration<double, std::nano>(Clock::now() - start_).count();
    });
  }
  ~PassTimer() {
    for (int id : ids_) engine_.LeavePass(id);
  }
  PassTimer(const PassTimer&) = delete;
  PassTimer& operator=(const PassTimer&) = delete;

  // Nanoseconds per object of the pass over at most `rounds` frames (one
  // warm-up first), stopping early once the frames took 20 ms.
  double Time(testing_support::TestScene& scene, int objects, int rounds) {
    scene.Step();
    nanos_ = 0;
    int frames = 0;
    const auto start = Clock::now();
    while (frames < std::max(rounds, 1)) {
      scene.Step();
      ++frames;
      if (Clock::now() - start > std::chrono::milliseconds(20)) break;
    }
    return nanos_ / (static_cast<double>(std::max(objects, 1)) * frames);
  }

 private:
  engine::Engine& engine_;
  int ids_[2] = {0, 0};
  Clock::time_point start_;
  double nanos_ = 0;
};

// Frames per trial: enough objects' work to rise above the clock, a few frames at least.
int RoundsFor(int objects) { return std::max(2, 200000 / std::max(objects, 1)); }

engine::AppSettings Screen() {
  engine::AppSettings settings;
  settings.screenWidth = 1000;
  settings.screenHeight = 1000;
  return settings;
}

// ---- colliders --------------------------------------------------------------

// An idle frame of the collider pass: `count` boxes in a square of side
// `spacing` apart, size 1.5 (so each trigger touches its eight neighbours
// when `spacing` is 1), the pointer still and over none of them.
Paired ColliderFrame(const EngineOptions& options, int count, bool triggers, float spacing) {
  testing_support::TestScene scene(Screen());
  SceneObject::Create("Camera").Add<engine::Camera>();
  const int side = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count)))));
  for (int i = 0; i < count; ++i) {
    SceneObject& o = SceneObject::Create("Box");
    o.GetTransform().SetLocalPosition({1000.0f + spacing * static_cast<float>(i % side),
                                       spacing * static_cast<float>(i / side), 10});
    auto& box = o.Add<engine::BoxCollider>();
    box.size = {1.5f, 1.5f, 1.5f};
    box.isTrigger = triggers;
  }
  engine::Input::QueuePointer({10, 10});
  scene.Step();
  PassTimer timer(scene.GetEngine(), engine::FramePass::UiPointer, engine::FramePass::ColliderPointer);
  PlainLoop loop(count);
  const int rounds = RoundsFor(count);
  return Interleave(options.trials, [&] { return timer.Time(scene, count, rounds); },
                    [&] { return loop.Time(rounds); });
}

// Destroying `count` colliders (components on objects of their own), beside
// destroying as many plain behaviours the same way.
class Plain final : public engine::Behaviour {};

template <class T>
double Teardown(int count) {
  testing_support::TestScene scene;
  SceneObject& holder = SceneObject::Create("Holder");
  std::vector<T*> doomed;
  for (int i = 0; i < count; ++i) doomed.push_back(&SceneObject::Create("Box", &holder).Add<T>());
  scene.Step();
  for (T* c : doomed) engine::Component::Destroy(*c);
  const auto start = Clock::now();
  scene.GetEngine().RunDestroyNow();
  const double nanos = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  return nanos / count;
}

Paired ColliderTeardown(const EngineOptions& options, int count) {
  return Interleave(options.trials, [&] { return Teardown<engine::BoxCollider>(count); },
                    [&] { return Teardown<Plain>(count); });
}

// Destroying `count` objects, each with a collider and a plain behaviour,
// under one parent (`underParent`) or at the top of the scene, per object.
double ObjectTeardown(int count, bool underParent) {
  testing_support::TestScene scene;
  SceneObject* holder = underParent ? &SceneObject::Create("Holder") : nullptr;
  std::vector<SceneObject*> doomed;
  for (int i = 0; i < count; ++i) {
    SceneObject& o = SceneObject::Create("Box", holder);
    o.Add<engine::BoxCollider>();
    o.Add<Plain>();
    doomed.push_back(&o);
  }
  scene.Step();
  for (SceneObject* o : doomed) SceneObject::Destroy(*o);
  const auto start = Clock::now();
  scene.GetEngine().RunDestroyNow();
  const double nanos = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  return nanos / count;
}

Paired ObjectTeardowns(const EngineOptions& options, int count) {
  return Interleave(options.trials, [&] { return ObjectTeardown(count, true); },
                    [&] { return ObjectTeardown(count, false); });
}

// ---- UI pointer -------------------------------------------------------------

using testing_support::UiNode;

// An idle frame of the UI pointer pass over `count` images in panels of ten
// (canvas / panel / image), the pointer still over one of them.
Paired UiPointerFrame(const EngineOptions& options, int count) {
  testing_support::TestScene scene(Screen());
  SceneObject& canvas = UiNode("Canvas", {0, 0}, {1000, 1000}, nullptr);
  const int panels = (count + 9) / 10;
  const int side = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(panels)))));
  const float cell = 1000.0f / static_cast<float>(side);
  int made = 1;
  for (int p = 0; p < panels; ++p) {
    SceneObject& panel = UiNode("Panel", {cell * static_cast<float>(p % side), cell * static_cast<float>(p / side)},
                                {cell, cell}, &canvas);
    ++made;
    for (int i = 0; i < 10 && made < count; ++i, ++made) {
      UiNode("Image", {cell * 0.1f * static_cast<float>(i), 0}, {cell * 0.1f, cell}, &panel);
    }
  }
  scene.GetEngine().Service<engine::UiPointerPass>();
  engine::Input::QueuePointer({cell * 0.55f, cell * 0.5f});
  scene.Step();
  PassTimer timer(scene.GetEngine(), engine::FramePass::FirstFrame, engine::FramePass::UiPointer);
  PlainLoop loop(count);
  const int rounds = RoundsFor(count);
  return Interleave(options.trials, [&] { return timer.Time(scene, count, rounds); },
                    [&] { return loop.Time(rounds); });
}

// ---- canvas -----------------------------------------------------------------

// The canvas pass of a frame where no graphic is marked, in nanoseconds a
// frame (not per graphic), over `count` images; beside it an empty pass of
// the same frames, timed the same way after the first-frame walk over every
// behaviour (what the cache and the frame's own pass cost alone).
Paired CanvasIdleFrame(const EngineOptions& options, int count) {
  testing_support::TestScene scene;
  SceneObject& canvas = SceneObject::Create("Canvas");
  for (int i = 0; i < count; ++i) UiNode("Image", {0, 0}, {10, 10}, &canvas);
  scene.Step();
  PassTimer timer(scene.GetEngine(), engine::FramePass::AfterFrame, engine::FramePass::Canvas);
  PassTimer empty(scene.GetEngine(), engine::FramePass::FirstFrame, engine::FramePass::UiPointer);
  std::vector<double> subjects, baselines;
  for (int t = 0; t < std::max(options.trials, 1); ++t) {
    subjects.push_back(timer.Time(scene, 1, 200));
    baselines.push_back(empty.Time(scene, 1, 200));
  }
  return {Percentile(subjects, 0.5), Percentile(baselines, 0.5)};
}

class Listener final : public engine::Behaviour {
 public:
  int heard = 0;
};

// Marking a graphic's vertices with four callbacks registered, beside calling
// four such callbacks from a list.
Paired MarkCost(const EngineOptions& options) {
  testing_support::TestScene scene;
  SceneObject& o = UiNode("Image", {0, 0}, {10, 10}, nullptr);
  auto& graphic = *o.Get<engine::Image>();
  auto& listener = o.Add<Listener>();
  for (int i = 0; i < 4; ++i) {
    graphic.RegisterDirtyCallback(engine::Graphic::Mark::Vertices, listener, [&listener] { ++listener.heard; });
  }
  std::vector<std::function<void()>> plain(4, [&listener] { ++listener.heard; });
  const int marks = 100000;
  return Interleave(
      options.trials, [&] { return NanosPerObject(marks, 1, [&] { for (int i = 0; i < marks; ++i) graphic.SetVerticesDirty(); }); },
      [&] {
        return NanosPerObject(marks, 1, [&] {
          for (int i = 0; i < marks; ++i) {
            for (const auto& f : plain) f();
          }
        });
      });
}

// The canvas pass rebuilding `count` texts of 16 characters, each marked every
// frame, per text; beside a loop filling the same quads into a stream and
// copying them out into a mesh per text.
Paired TextRebuild(const EngineOptions& options, int count) {
  testing_support::TestScene scene;
  SceneObject& canvas = SceneObject::Create("Canvas");
  std::vector<engine::Text*> texts;
  for (int i = 0; i < count; ++i) {
    SceneObject& o = SceneObject::Create("Label", &canvas);
    o.Add<engine::RectLayout>().sizeDelta = {200, 20};
    auto& text = o.Add<engine::Text>();
    text.text = "0123456789abcdef";
    texts.push_back(&text);
  }
  scene.Step();
  // Marks every text after the per-frame step, before the start stamp.
  const int marker = scene.GetEngine().JoinPass(engine::FramePass::AfterFrame, [&] {
    for (engine::Text* t : texts) t->SetVerticesDirty();
  });
  PassTimer rebuild(scene.GetEngine(), engine::FramePass::AfterFrame, engine::FramePass::Canvas);
  engine::VertexStream stream;
  std::vector<std::vector<engine::CanvasVertex>> built(count);  // each text keeps its own mesh
  const int rounds = RoundsFor(count * 16);
  const Paired figure = Interleave(
      options.trials, [&] { return rebuild.Time(scene, count, rounds); },
      [&] {
        return NanosPerObject(count, rounds, [&] {
          for (int t = 0; t < count; ++t) {
            stream.Clear();
            float x = -100;
            for (int c = 0; c < 16; ++c, x += 14) {
              const float u = static_cast<float>(c) / 16.0f;
              engine::AddUiQuad(stream, {x, -4}, {x + 14, 10}, {u, 0.75f}, {u + 0.0625f, 0.8125f}, {});
            }
            built[t] = stream.Vertices();
          }
        });
      });
  scene.GetEngine().LeavePass(marker);
  return figure;
}

// The collider idle frame at 100 colliders and at `large` (skipped when
// quick), each beside its loop, then the growth per collider against `goal`.
struct SizeLabels {
  const char* small;
  const char* large;
  const char* growth;
};
void PrintColliderFrames(const EngineOptions& options, bool triggers, int large, const SizeLabels& labels,
                         double goal) {
  const float spacing = triggers ? 1.0f : 3.0f;  // triggers close enough to touch their neighbours
  const Paired smallFigure = ColliderFrame(options, 100, triggers, spacing);
  PrintBeside(labels.small, smallFigure);
  if (options.quick) return;
  const Paired largeFigure = ColliderFrame(options, large, triggers, spacing);
  PrintBeside(labels.large, largeFigure);
  PrintGrowth(labels.growth, smallFigure.subject, largeFigure.subject, goal);
}

}  // namespace

void RunPointerBenches(const EngineOptions& options) {
  PrintSection("colliders, their teardown, the UI pointer, the canvas (ns per object unless said)");
  const bool quick = options.quick;

  if (Selected(options, "collider idle frame, ordinary")) {
    PrintColliderFrames(options, false, 10000, {"collider idle frame, 100 ordinary colliders",
                                                "collider idle frame, 10,000 ordinary colliders",
                                                "collider idle frame per collider, 10,000 / 100"}, 1.5);
  }
  if (Selected(options, "collider idle frame, triggers")) {
    PrintColliderFrames(options, true, 3000, {"collider idle frame, 100 triggers (8 neighbours each)",
                                              "collider idle frame, 3,000 triggers",
                                              "collider idle frame per trigger, 3,000 / 100"}, 2.0);
  }
  if (Selected(options, "collider teardown")) {
    const Paired small = ColliderTeardown(options, 1000);
    PrintBeside("collider teardown, 1,000", small, "plain behaviours");
    if (!quick) {
      const Paired large = ColliderTeardown(options, 30000);
      PrintBeside("collider teardown, 30,000", large, "plain behaviours");
      PrintGrowth("collider teardown per collider, 30,000 / 1,000", small.subject, large.subject, 1.3);
      PrintGrowth("  plain behaviours' teardown beside it", small.baseline, large.baseline, 0);
    }
  }
  if (Selected(options, "object teardown")) {
    const Paired small = ObjectTeardowns(options, 1000);
    PrintBeside("object teardown under one parent, 1,000", small, "at the top");
    if (!quick) {
      const Paired large = ObjectTeardowns(options, 30000);
      PrintBeside("object teardown under one parent, 30,000", large, "at the top");
      PrintGrowth("object teardown, under a parent, 30,000 / 1,000", small.subject, large.subject, 1.3);
      PrintGrowth("object teardown, at the top, 30,000 / 1,000", small.baseline, large.baseline, 1.3);
    }
  }
  if (Selected(options, "UI pointer idle frame")) {
    const Paired small = UiPointerFrame(options, 100);
    PrintRatio("UI pointer idle frame per rectangle, 100", small, 10);
    if (!quick) {
      const Paired large = UiPointerFrame(options, 10000);
      PrintRatio("UI pointer idle frame per rectangle, 10,000", large, 10);
      PrintGrowth("UI pointer per rectangle, 10,000 / 100 (linear)", small.subject, large.subject, 1.5);
    }
  }
  if (Selected(options, "canvas frame, nothing marked")) {
    const Paired small = CanvasIdleFrame(options, 100);
    std::printf("  %-52s %10.1f ns a frame  empty pass %8.1f ns  (no goal)\n",
                "canvas frame, nothing marked, 100 images", small.subject, small.baseline);
    if (!quick) {
      const Paired large = CanvasIdleFrame(options, 10000);
      std::printf("  %-52s %10.1f ns a frame  empty pass %8.1f ns  (no goal)\n",
                  "canvas frame, nothing marked, 10,000 images", large.subject, large.baseline);
      PrintGrowth("canvas frame, nothing marked, 10,000 / 100", small.subject, large.subject, 2.0);
      PrintGrowth("  the empty pass beside it, 10,000 / 100", small.baseline, large.baseline, 2.0);
    }
  }
  if (Selected(options, "marking a graphic")) {
    PrintBeside("marking a graphic with 4 callbacks, per mark", MarkCost(options));
  }
  if (Selected(options, "canvas rebuild of a dirty text")) {
    const Paired small = TextRebuild(options, quick ? 10 : 100);
    PrintRatio(quick ? "canvas rebuild of a dirty 16-character text, 10" : "canvas rebuild of a dirty 16-character text, 100",
               small, 2);
    if (!quick) PrintRatio("canvas rebuild of a dirty 16-character text, 1,000", TextRebuild(options, 1000), 2);
  }
}

}  // namespace bench
