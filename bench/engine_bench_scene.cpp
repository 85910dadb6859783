// bench_engine's section: the frame step, tween handles, spawning and cloning.
//
// The frame step: N objects, each with a behaviour that has a per-frame step
// (and a second behaviour that has none), one whole frame, beside a plain
// loop making one indirect virtual call per object. Tween handles: one
// handle call per running tween, beside a plain loop doing the same by
// index. Spawning: the cost per object of building a template with and
// without 10,000 unrelated top-level objects, of a chain 400 deep beside
// one 100 deep, and of a clone beside a spawn of the same tree.
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/EngineBench.h"
#include "platform/assets/Template.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/json/Json.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/AlphaGroup.h"

namespace bench {

// The plain loop's objects, outside the unnamed namespace and not final so
// that the compiler cannot see every class and drop the virtual call.
struct PlainBase {
  virtual ~PlainBase() = default;
  virtual void Step() = 0;
};
struct PlainStepper : PlainBase {
  long steps = 0;
  void Step() override;
};
void PlainStepper::Step() { ++steps; }

namespace {

using engine::SceneObject;
namespace json = engine::json;

// ---- the frame step ---------------------------------------------------------


class Stepper : public engine::Behaviour {
 public:
  long steps = 0;

 protected:
  void Frame() override { ++steps; }
};

class Idle : public engine::Behaviour {};  // no hook of its own


// One engine run on a virtual clock for the whole section.
struct Run {
  engine::VirtualClock clock;
  engine::Engine engine{clock};
  void Frame() {
    clock.Advance(1.0 / 60.0);
    engine.RunFrame();
  }
  // Destroys every top-level object now.
  void Clear() {
    engine::Scene& scene = engine.GetScene();
    for (std::size_t i = 0; i < scene.RootCount(); ++i) SceneObject::Destroy(scene.GetRoot(i));
    engine.RunDestroyNow();
  }
};

double ElapsedNanos(Clock::time_point start) {
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

int RoundsFor(int objects, const EngineOptions& options) {
  return options.quick ? 1 : std::max(2, 2'000'000 / objects);
}

// One trial at `objects` objects, each with a Stepper and an Idle: the scene
// is made, one frame starts every behaviour, `rounds` frames are timed, then
// the plain loop over as many objects; then the scene goes.
Paired FrameTrial(Run& run, int objects, const EngineOptions& options) {
  SceneObject& holder = SceneObject::Create("Steppers");
  for (int i = 0; i < objects; ++i) {
    SceneObject& o = SceneObject::Create("Stepper" + std::to_string(i), &holder);
    o.Add<Stepper>();
    o.Add<Idle>();
  }
  run.Frame();  // every FirstFrame
  std::vector<std::unique_ptr<PlainBase>> plain;
  for (int i = 0; i < objects; ++i) plain.push_back(std::make_unique<PlainStepper>());
  const int rounds = RoundsFor(objects, options);
  Paired figure;
  figure.subject = NanosPerObject(objects, rounds, [&] { run.Frame(); });
  figure.baseline = NanosPerObject(objects, rounds, [&] {
    for (const auto& p : plain) {
      PlainBase* object = p.get();
      asm volatile("" : "+r"(object));  // an unknown object: an indirect call
      object->Step();
    }
  });
  SceneObject::Destroy(holder);
  run.engine.RunDestroyNow();
  return figure;
}

// Medians of `trial(size)` (a figure and its plain loop) at each size, the
// sizes interleaved trial by trial so that a growth compares like with like.
std::vector<Paired> AtSizes(const EngineOptions& options, const std::vector<int>& sizes,
                            const std::function<Paired(int)>& trial) {
  std::vector<std::vector<double>> subjects(sizes.size()), baselines(sizes.size());
  if (!options.quick) {
    for (int size : sizes) trial(size);  // a warm-up, not counted
  }
  for (int t = 0; t < options.trials; ++t) {
    for (std::size_t s = 0; s < sizes.size(); ++s) {
      const Paired figure = trial(sizes[s]);
      subjects[s].push_back(figure.subject);
      baselines[s].push_back(figure.baseline);
    }
  }
  std::vector<Paired> medians;
  for (std::size_t s = 0; s < sizes.size(); ++s) {
    medians.push_back({Percentile(subjects[s], 0.5), Percentile(baselines[s], 0.5)});
  }
  return medians;
}

// Each size's figure beside its loop (against `ratioGoal` when it is above
// 0), then the growth of the cost per `each` from the first size to the last.
void PrintSizes(const std::string& label, const std::string& unit, const std::string& each,
                const std::vector<int>& sizes, const std::vector<Paired>& figures, double ratioGoal,
                double growthGoal) {
  for (std::size_t s = 0; s < sizes.size(); ++s) {
    const std::string line = label + ", " + std::to_string(sizes[s]) + " " + unit;
    if (ratioGoal > 0) {
      PrintRatio(line, figures[s], ratioGoal);
    } else {
      PrintBeside(line, figures[s]);
    }
  }
  if (sizes.size() < 2) return;
  PrintGrowth(label + " per " + each + ", " + std::to_string(sizes.back()) + " / " + std::to_string(sizes.front()),
              figures.front().subject, figures.back().subject, growthGoal);
}

void FrameBenches(Run& run, const EngineOptions& options) {
  PrintSection("the frame step (a whole frame; loop: one virtual call per object)");
  const std::vector<int> sizes = options.quick ? std::vector<int>{1'000} : std::vector<int>{1'000, 100'000};
  const auto figures = AtSizes(options, sizes, [&](int objects) { return FrameTrial(run, objects, options); });
  PrintSizes("frame step", "objects", "object", sizes, figures, 8.0, 1.3);
}

// ---- tween handles ----------------------------------------------------------

struct PlainTween {
  bool running = true;
  std::vector<std::function<void()>> then;
};

constexpr int kCallsPerTrial = 10'000;

// Nanoseconds per call of `call` on each of `count` tweens running at once,
// over sets of `count` tweens until kCallsPerTrial calls were timed (the
// tweens are made, and dropped by a frame, outside the timing).
double TimeHandles(Run& run, int count, const std::function<void(engine::Tween&)>& call) {
  double nanos = 0;
  for (int set = 0; set < std::max(1, kCallsPerTrial / count); ++set) {
    std::vector<engine::Tween> handles;
    handles.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) handles.push_back(engine::Tweens::After(1000, [] {}));
    const auto start = Clock::now();
    for (engine::Tween& h : handles) call(h);
    nanos += ElapsedNanos(start);
    for (engine::Tween& h : handles) h.Stop();
    run.Frame();
  }
  return nanos / std::max(count, kCallsPerTrial);
}

double TimePlain(int count, const std::function<void(PlainTween&)>& call) {
  double nanos = 0;
  for (int set = 0; set < std::max(1, kCallsPerTrial / count); ++set) {
    std::vector<PlainTween> tweens(static_cast<std::size_t>(count));
    const auto start = Clock::now();
    for (PlainTween& t : tweens) call(t);
    nanos += ElapsedNanos(start);
  }
  return nanos / std::max(count, kCallsPerTrial);
}

long g_hits = 0;

struct HandleFigure {
  std::string label;
  std::function<void(engine::Tween&)> call;
  std::function<void(PlainTween&)> plain;
};

void TweenBenches(Run& run, const EngineOptions& options) {
  PrintSection("tween handles (per call, every tween running; loop: the same by index)");
  const std::vector<int> sizes = options.quick ? std::vector<int>{100} : std::vector<int>{100, 10'000};
  const std::vector<HandleFigure> figures = {
      {"Stop", [](engine::Tween& t) { t.Stop(); }, [](PlainTween& t) { t.running = false; }},
      {"IsRunning", [](engine::Tween& t) { g_hits += t.IsRunning() ? 1 : 0; },
       [](PlainTween& t) { g_hits += t.running ? 1 : 0; }},
      {"Then", [](engine::Tween& t) { t.Then([] { ++g_hits; }); },
       [](PlainTween& t) { t.then.emplace_back([] { ++g_hits; }); }},
  };
  for (const HandleFigure& f : figures) {
    const auto medians = AtSizes(options, sizes, [&](int count) {
      return Paired{TimeHandles(run, count, f.call), TimePlain(count, f.plain)};
    });
    PrintSizes(f.label, "tweens", "call", sizes, medians, 0, 1.3);
  }
  // Making fades that each chain a callback: the case that grew with the square.
  SceneObject& panel = SceneObject::Create("Panel");
  engine::AlphaGroup& group = panel.Add<engine::AlphaGroup>();
  const auto fades = AtSizes(options, sizes, [&](int count) {
    Paired figure;
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) engine::Tweens::Fade(group, 0.5f, 1000).Then([] { ++g_hits; });
    figure.subject = ElapsedNanos(start) / count;
    engine::Tweens::StopAllOn(group);
    run.Frame();
    std::vector<std::unique_ptr<PlainTween>> plain;
    const auto plainStart = Clock::now();
    for (int i = 0; i < count; ++i) plain.emplace_back(std::make_unique<PlainTween>())->then.emplace_back([] { ++g_hits; });
    figure.baseline = ElapsedNanos(plainStart) / count;
    return figure;
  });
  PrintSizes("Fade(...).Then", "fades made", "fade", sizes, fades, 0, 1.3);
  SceneObject::Destroy(panel);
  run.engine.RunDestroyNow();
}

// ---- spawning and cloning ---------------------------------------------------

class Marker : public engine::Behaviour {
 public:
  int value = 0;
};

// A root with `width` children, each with `width / 4` children of its own;
// every object has one component.
json::NodePtr Bush(int width) {
  auto object = [](const std::string& name) {
    json::NodePtr node = json::MakeObject();
    node->Set("name", json::MakeString(name));
    json::NodePtr component = json::MakeObject();
    component->Set("type", json::MakeString("Bench.Marker"));
    json::NodePtr fields = json::MakeObject();
    fields->Set("value", json::MakeInt(7));
    component->Set("fields", fields);
    json::NodePtr components = json::MakeArray();
    components->Append(component);
    node->Set("components", components);
    node->Set("children", json::MakeArray());
    return node;
  };
  json::NodePtr root = object("Bush");
  for (int i = 0; i < width; ++i) {
    json::NodePtr child = object("Branch" + std::to_string(i));
    for (int j = 0; j < width / 4; ++j) child->Find("children")->Append(object("Leaf" + std::to_string(j)));
    root->Find("children")->Append(child);
  }
  return root;
}

int CountObjects(const json::Node& tmpl) {
  int count = 1;
  const json::NodePtr children = tmpl.Find("children");
  for (std::size_t i = 0; children && i < children->Size(); ++i) count += CountObjects(*children->At(i));
  return count;
}

// A chain of `depth` objects, each the only child of the one before.
json::NodePtr Chain(int depth) {
  json::NodePtr root;
  for (int i = depth - 1; i >= 0; --i) {
    json::NodePtr node = json::MakeObject();
    node->Set("name", json::MakeString("Link" + std::to_string(i)));
    json::NodePtr children = json::MakeArray();
    if (root) children->Append(root);
    node->Set("children", children);
    root = node;
  }
  return root;
}

// The plain loop of a spawn: the same tree read from the same template into
// plain nodes, each with its one component and that component's field.
struct PlainComponent {
  int value = 0;
};
struct PlainNode {
  std::string name;
  PlainNode* parent = nullptr;
  std::vector<std::unique_ptr<PlainComponent>> components;
  std::vector<std::unique_ptr<PlainNode>> children;
};

std::unique_ptr<PlainNode> PlainBuild(const json::Node& tmpl, PlainNode* parent) {
  auto node = std::make_unique<PlainNode>();
  node->name = tmpl.Find("name")->AsString();
  node->parent = parent;
  if (const json::NodePtr components = tmpl.Find("components")) {
    for (std::size_t i = 0; i < components->Size(); ++i) {
      auto& c = node->components.emplace_back(std::make_unique<PlainComponent>());
      c->value = static_cast<int>(components->At(i)->Find("fields")->Find("value")->AsInt64());
    }
  }
  const json::NodePtr children = tmpl.Find("children");
  for (std::size_t i = 0; children && i < children->Size(); ++i) {
    node->children.push_back(PlainBuild(*children->At(i), node.get()));
  }
  return node;
}

double TimePlainBuilds(const json::NodePtr& tmpl, int copies) {
  std::vector<std::unique_ptr<PlainNode>> made;
  const auto start = Clock::now();
  for (int i = 0; i < copies; ++i) made.push_back(PlainBuild(*tmpl, nullptr));
  return ElapsedNanos(start) / (static_cast<double>(copies) * CountObjects(*tmpl));
}

// Nanoseconds per object of `copies` spawns of `tmpl` (destroyed after the timing).
double TimeSpawns(Run& run, const json::NodePtr& tmpl, int copies) {
  std::vector<SceneObject*> made;
  const auto start = Clock::now();
  for (int i = 0; i < copies; ++i) made.push_back(&engine::Spawn(tmpl));
  const double nanos = ElapsedNanos(start);
  for (SceneObject* o : made) SceneObject::Destroy(*o);
  run.engine.RunDestroyNow();
  return nanos / (static_cast<double>(copies) * CountObjects(*tmpl));
}

double TimeClones(Run& run, const json::NodePtr& tmpl, int copies) {
  SceneObject& original = engine::Spawn(tmpl);
  std::vector<SceneObject*> made;
  const auto start = Clock::now();
  for (int i = 0; i < copies; ++i) made.push_back(&engine::Clone(original));
  const double nanos = ElapsedNanos(start);
  for (SceneObject* o : made) SceneObject::Destroy(*o);
  SceneObject::Destroy(original);
  run.engine.RunDestroyNow();
  return nanos / (static_cast<double>(copies) * CountObjects(*tmpl));
}

void SpawnBenches(Run& run, const EngineOptions& options) {
  PrintSection("spawning and cloning (per object built)");
  engine::ComponentRegistry::Register<Marker>("Bench.Marker").Field("value", &Marker::value);
  const json::NodePtr bush = Bush(options.quick ? 8 : 40);
  const int copies = options.quick ? 1 : 20;

  const Paired plain = Interleave(
      options.trials, [&] { return TimeSpawns(run, bush, copies); }, [&] { return TimePlainBuilds(bush, copies); });
  PrintBeside("spawn of " + std::to_string(CountObjects(*bush)) + " objects / a plain tree build", plain);

  // Unrelated top-level objects: made before the trial, destroyed after it.
  const int unrelated = options.quick ? 100 : 10'000;
  const Paired crowd = Interleave(
      options.trials,
      [&] {
        std::vector<SceneObject*> others;
        for (int i = 0; i < unrelated; ++i) others.push_back(&SceneObject::Create("Unrelated"));
        const double nanos = TimeSpawns(run, bush, copies);
        for (SceneObject* o : others) SceneObject::Destroy(*o);
        run.engine.RunDestroyNow();
        return nanos;
      },
      [&] { return TimeSpawns(run, bush, copies); });
  PrintRatio("spawn with " + std::to_string(unrelated) + " unrelated top objects / alone", crowd, 1.1);

  const int shallow = options.quick ? 10 : 100;
  const Paired depth = Interleave(
      options.trials, [&] { return TimeSpawns(run, Chain(shallow * 4), copies); },
      [&] { return TimeSpawns(run, Chain(shallow), copies); });
  PrintGrowth("spawn per object, chain " + std::to_string(shallow * 4) + " / " + std::to_string(shallow) + " deep",
              depth.baseline, depth.subject, 1.3);

  const Paired clone = Interleave(
      options.trials, [&] { return TimeClones(run, bush, copies); }, [&] { return TimeSpawns(run, bush, copies); });
  PrintRatio("clone / spawn of the same tree", clone, 2.0);
}

}  // namespace

void RunSceneBenches(const EngineOptions& options) {
  Run run;
  if (Selected(options, "the frame step")) FrameBenches(run, options);
  if (Selected(options, "tween handles")) TweenBenches(run, options);
  if (Selected(options, "spawning and cloning")) SpawnBenches(run, options);
  std::printf("  (%ld callbacks)\n", g_hits);
}

}  // namespace bench
