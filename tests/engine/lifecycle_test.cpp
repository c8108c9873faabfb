#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/scenes.h"
#include "recorder.h"

using engine::Engine;
using engine::Ref;
using engine::SceneObject;
using test::journal;
using test::Recorder;
using Lines = std::vector<std::string>;

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override { journal().clear(); }
  // Plays one more frame: the labels of the components its frame walk called.
  Lines frames() {
    journal().clear();
    engine.advanceFrame(0.005f);
    Lines out;
    for (const std::string& line : journal())
      if (line.ends_with(":frame")) out.push_back(line.substr(0, line.size() - 6));
    return out;
  }
  Engine engine;
};

TEST_F(Lifecycle, OneFrameRunsTheMomentsInOrder) {
  engine.createObject("a")->addComponent<Recorder>();
  EXPECT_EQ(journal(), (Lines{"r:create", "r:enable"}));
  journal().clear();
  engine.advanceFrame(0.02f);
  EXPECT_EQ(journal(), (Lines{"r:first", "r:physics", "r:frame", "r:late"}));
  journal().clear();
  engine.advanceFrame(0.01f);  // not enough time for a physics step
  EXPECT_EQ(journal(), (Lines{"r:frame", "r:late"}));
}

TEST_F(Lifecycle, PhysicsStepsFollowTheAccumulatedScaledTime) {
  engine.createObject("a");
  struct Case {
    float dt, scale;
    int64_t steps;
  };
  const Case cases[] = {{0.05f, 1, 2}, {0.05f, 1, 3}, {0.1f, 0, 0}, {0.04f, 0.5f, 1}};
  int64_t before = engine.time().physicsStepCount();
  for (const auto& c : cases) {
    engine.time().setTimeScale(c.scale);
    engine.advanceFrame(c.dt);
    EXPECT_EQ(engine.time().physicsStepCount() - before, c.steps) << c.dt << " at " << c.scale;
    before = engine.time().physicsStepCount();
  }
}

TEST_F(Lifecycle, InactiveObjectCreatesItsComponentsOnFirstActivation) {
  SceneObject* o = engine.createObject("a");
  o->setActive(false);
  auto* r = o->addComponent<Recorder>();
  engine.advanceFrame(0.016f);
  EXPECT_TRUE(journal().empty());
  o->setActive(true);
  EXPECT_EQ(journal(), (Lines{"r:create", "r:enable"}));
  o->setActive(false);
  EXPECT_EQ(journal().back(), "r:disable");
  // A disabled component on an active object is created but not enabled.
  journal().clear();
  auto* other = engine.createObject("b");
  other->setActive(false);
  auto* d = other->addComponent<Recorder>();
  d->setEnabled(false);
  other->setActive(true);
  EXPECT_EQ(journal(), (Lines{"r:create"}));
  EXPECT_FALSE(r->isActiveAndEnabled());
}

TEST_F(Lifecycle, ChildFollowsParentActivation) {
  SceneObject* parent = engine.createObject("p");
  SceneObject* child = engine.createObject("c", &parent->transform());
  child->addComponent<Recorder>("c");
  parent->setActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  parent->setActive(true);
  EXPECT_EQ(journal(), (Lines{"c:create", "c:enable", "c:disable", "c:enable"}));
}

TEST_F(Lifecycle, DestructionWaitsForTheEndOfTheFrame) {
  SceneObject* o = engine.createObject("a");
  SceneObject* child = engine.createObject("child", &o->transform());
  Ref<Recorder> r = o->addComponent<Recorder>();
  Ref<SceneObject> childRef = child;
  engine.advanceFrame(0.016f);
  journal().clear();
  engine.destroy(o);
  EXPECT_TRUE(r);  // still there until the frame ends
  EXPECT_TRUE(o->isDestroyed());
  engine.advanceFrame(0.02f);
  EXPECT_EQ(journal(), (Lines{"r:physics", "r:frame", "r:late", "r:disable", "r:destroy"}));
  EXPECT_FALSE(r);
  EXPECT_FALSE(childRef);
}

TEST_F(Lifecycle, DelayedDestructionCountsGameTime) {
  Ref<SceneObject> o = engine.createObject("a");
  engine.destroy(o.get(), 1.0f);
  engine.advanceFrames(30, 1.0f / 60);
  EXPECT_TRUE(o);
  engine.time().setTimeScale(0);
  engine.advanceFrames(100, 1.0f / 60);
  EXPECT_TRUE(o);
  engine.time().setTimeScale(1);
  engine.advanceFrames(30, 1.0f / 60);
  EXPECT_FALSE(o);
}

TEST_F(Lifecycle, ComponentAddedDuringAFrameStartsBeforeItsFirstFrameUpdate) {
  struct Spawner : engine::Component {
    bool done = false;
    void onFrame() override {
      if (done) return;
      done = true;
      object().addComponent<Recorder>("late");
    }
  };
  engine.createObject("a")->addComponent<Spawner>();
  engine.advanceFrame(0.016f);
  // Created at once, but no late update before its first-frame step.
  EXPECT_EQ(journal(), (Lines{"late:create", "late:enable"}));
  journal().clear();
  engine.advanceFrame(0.016f);
  EXPECT_EQ(journal().front(), "late:first");
}

TEST_F(Lifecycle, MessagesReachEveryComponentOfTheObject) {
  SceneObject* o = engine.createObject("a");
  auto* r1 = o->addComponent<Recorder>();
  auto* r2 = o->addComponent<Recorder>();
  r2->setEnabled(false);
  o->sendMessage("ApplyDamage", 30);
  o->sendMessage("ApplyDamage", 2.5f);
  o->sendMessage("NobodyAnswers");
  EXPECT_EQ(r1->damage, 32);
  EXPECT_EQ(r2->damage, 32);  // disabled components still receive messages
}

TEST_F(Lifecycle, CopyingRedirectsInnerReferencesAndKeepsOuterOnes) {
  SceneObject* outside = engine.createObject("outside");
  SceneObject* root = engine.createObject("root");
  SceneObject* child = engine.createObject("child", &root->transform());
  child->transform().setLocalPosition({0, 1, 0});
  auto* rootRec = root->addComponent<Recorder>();
  auto* childRec = child->addComponent<Recorder>();
  rootRec->partner = childRec;
  rootRec->target = outside;
  childRec->target = root;
  childRec->label = "copy-me";
  root->setTag("Enemy");

  SceneObject* copy = engine.copyObject(*root, engine::Vector3{5, 0, 0}, engine::Quaternion());
  ASSERT_NE(copy, root);
  EXPECT_EQ(copy->tag(), "Enemy");
  ASSERT_EQ(copy->transform().childCount(), 1);
  SceneObject* copiedChild = &copy->transform().child(0)->object();
  auto* copiedRoot = copy->getComponent<Recorder>();
  auto* copiedChildRec = copiedChild->getComponent<Recorder>();
  ASSERT_TRUE(copiedRoot && copiedChildRec);
  EXPECT_EQ(copiedRoot->partner.get(), copiedChildRec);
  EXPECT_EQ(copiedRoot->target.get(), outside);
  EXPECT_EQ(copiedChildRec->target.get(), copy);
  EXPECT_EQ(copiedChildRec->label, "copy-me");
  EXPECT_FLOAT_EQ(copiedChild->transform().position().x, 5);
  EXPECT_FLOAT_EQ(copiedChild->transform().position().y, 1);
}

namespace {
// Leaves the frame walk for good once it has nothing more to do, as a sentry
// does once alarmed.
struct Sentry : Recorder {
  using Recorder::Recorder;
  bool alarmed = false;
  void onFrame() override {
    if (alarmed) return Component::onFrame();
    Recorder::onFrame();
  }
};
}  // namespace

// A copy is called for every moment it has, whatever its original left.
TEST_F(Lifecycle, ACopyTakesNoneOfTheMomentsItsOriginalLeft) {
  SceneObject* original = engine.createObject("original");
  auto* sentry = original->addComponent<Sentry>("original");
  sentry->alarmed = true;
  engine.advanceFrame(0.005f);  // leaves the frame walk
  sentry->alarmed = false;      // the copy starts calm
  engine.copyObject(*original, engine::Vector3{}, engine::Quaternion())
      ->getComponent<Sentry>()
      ->label = "copy";
  journal().clear();
  engine.advanceFrame(0.005f);
  const Lines frames = [] {
    Lines out;
    for (const std::string& line : journal())
      if (line.ends_with(":frame")) out.push_back(line);
    return out;
  }();
  EXPECT_EQ(frames, (Lines{"copy:frame"}));
}

TEST_F(Lifecycle, SceneBuildSetsFieldsBeforeCreation) {
  struct Reader : engine::Component {
    int setting = 0;
    int seenAtCreation = -1;
    void onCreate() override { seenAtCreation = setting; }
  };
  Reader* made = nullptr;
  engine.scenes().add("S", [&](Engine& e) {
    made = e.createObject("holder")->addComponent<Reader>();
    made->setting = 7;
  });
  engine.scenes().load("S");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->seenAtCreation, 7);
}

TEST_F(Lifecycle, FindsByTypeTagAndNameAmongActiveObjects) {
  SceneObject* a = engine.createObject("ship");
  a->setTag("Player");
  SceneObject* b = engine.createObject("turret", &a->transform());
  b->addComponent<Recorder>();
  SceneObject* hidden = engine.createObject("hidden");
  hidden->addComponent<Recorder>();
  hidden->setActive(false);
  EXPECT_EQ(engine.findWithTag("Player"), a);
  EXPECT_EQ(engine.find("ship/turret"), b);
  EXPECT_EQ(engine.find("hidden"), nullptr);
  EXPECT_EQ(engine.findObjectsOfType<Recorder>().size(), 1u);
  EXPECT_EQ(engine.findObjectOfType<Recorder>(), b->getComponent<Recorder>());
}

namespace {
// Switches other components on and off from its frame update, as a turret
// takes a pooled shell out or a ship hides its wreck.
struct Switcher : Recorder {
  using Recorder::Recorder;
  std::vector<Ref<engine::Component>> enable, disable;
  void onFrame() override {
    Recorder::onFrame();
    for (auto& c : enable)
      if (c) c->object().setActive(true);
    for (auto& c : disable)
      if (c) c->setEnabled(false);
  }
};
// Has none of the per-frame moments: the frame passes it by.
struct Quiet : engine::Component {};
}  // namespace

// Frame updates run in creation order over the components there when the pass
// began: one switched on behind the running one waits for the next frame, one
// ahead of it runs, one switched off ahead of it does not.
TEST_F(Lifecycle, FrameUpdatesFollowCreationOrderWhileComponentsSwitch) {
  auto make = [&](const char* label) {
    SceneObject* o = engine.createObject(label);
    for (int i = 0; i < 3; ++i) o->addComponent<Quiet>();
    return o->addComponent<Recorder>(label);
  };
  Recorder* early = make("early");
  Switcher* mid = engine.createObject("mid")->addComponent<Switcher>("mid");
  Recorder* late = make("late");
  Recorder* last = make("last");
  engine.advanceFrame(0.005f);  // all started
  early->object().setActive(false);
  late->object().setActive(false);
  mid->enable = {Ref<engine::Component>(early), Ref<engine::Component>(late)};
  mid->disable = {Ref<engine::Component>(last)};
  journal().clear();
  engine.advanceFrame(0.005f);
  EXPECT_EQ(journal(), (Lines{"mid:frame", "early:enable", "late:enable", "last:disable",
                              "late:frame", "early:late", "mid:late", "late:late"}));
  mid->enable.clear();
  mid->disable.clear();
  last->setEnabled(true);
  journal().clear();
  engine.advanceFrame(0.005f);
  EXPECT_EQ(journal(), (Lines{"early:frame", "mid:frame", "late:frame", "last:frame", "early:late",
                              "mid:late", "late:late", "last:late"}));
}

// Components leave and rejoin the frame's lists while the lists are closed up
// and grow in the middle: whatever moved, exactly the live ones get moments.
TEST_F(Lifecycle, FrameListsStayExactAsTheyAreClosedUpAndRefilled) {
  std::vector<Recorder*> r;
  for (int i = 0; i < 8; ++i)
    r.push_back(engine.createObject("o")->addComponent<Recorder>(std::to_string(i)));
  engine.advanceFrame(0.005f);
  for (int i : {0, 1, 2, 3, 4}) r[i]->setEnabled(false);
  EXPECT_EQ(frames(), (Lines{"5", "6", "7"}));  // more holes than entries: closed up
  r[1]->setEnabled(true);                       // back in front of the rest
  r[6]->object().setActive(false);
  r[7]->setEnabled(false);
  EXPECT_EQ(frames(), (Lines{"1", "5"}));
  for (int i : {0, 2, 6, 7}) r[i]->object().setActive(true), r[i]->setEnabled(true);
  r[5]->setEnabled(false);
  EXPECT_EQ(frames(), (Lines{"0", "1", "2", "6", "7"}));
}

namespace {
// Switches pooled objects on and off from the front of the frame walk, as a
// turret fires and its shells come back: all of them come after it.
struct Spawner : Recorder {
  using Recorder::Recorder;
  std::vector<std::pair<SceneObject*, bool>> due;
  void onFrame() override {
    for (auto [o, on] : due) o->setActive(on);
    due.clear();
  }
};
}  // namespace

// Objects switched on and off in any pattern, between frames and during the
// walk, some of them for the first time (older than the ones running) and
// some only their component: each frame calls exactly the live ones, in
// creation order, however the lists' holes were reused or closed up.
TEST_F(Lifecycle, FrameListsStayExactWhilePooledObjectsComeAndGo) {
  Spawner* spawner = engine.createObject("spawner")->addComponent<Spawner>("spawner");
  std::vector<Recorder*> r;
  for (int i = 0; i < 60; ++i) {
    SceneObject* o = engine.createObject("o");
    if (i % 3 == 0) o->addComponent<Quiet>();
    r.push_back(o->addComponent<Recorder>(std::to_string(i)));
    if (i % 5 == 0) o->setActive(false);  // never started until switched on
    if (i % 4 == 0) engine.createObject("child", &o->transform())->addComponent<Quiet>();
  }
  std::vector<bool> started(60);
  uint32_t seed = 12345;
  auto next = [&](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  for (int round = 0; round < 300; ++round) {
    for (int k = next(6); k > 0; --k) {
      Recorder* pick = r[next(60)];
      if (next(4) == 0)
        pick->setEnabled(!pick->enabled());
      else
        pick->object().setActive(!pick->object().activeSelf());
    }
    for (int k = next(4); k > 0; --k) {
      SceneObject& o = r[next(60)]->object();
      spawner->due.push_back({&o, !o.activeSelf()});
    }
    std::vector<bool> on(60);
    for (int i = 0; i < 60; ++i) {
      on[i] = r[i]->object().activeSelf() && r[i]->enabled();
      if (on[i]) started[i] = true;  // by this frame's first-frame steps
    }
    for (auto [o, active] : spawner->due)
      for (int i = 0; i < 60; ++i)
        if (&r[i]->object() == o) on[i] = active && r[i]->enabled();
    // One switched on during the walk for the first time has its first frame,
    // and its first frame update, in the next frame.
    Lines expected, settled;
    for (int i = 0; i < 60; ++i) {
      if (on[i] && started[i]) expected.push_back(std::to_string(i));
      if (on[i]) settled.push_back(std::to_string(i)), started[i] = true;
    }
    Lines got = frames();
    std::erase(got, "spawner");
    ASSERT_EQ(got, expected) << "round " << round;
    got = frames();
    std::erase(got, "spawner");
    ASSERT_EQ(got, settled) << "round " << round;
  }
}

TEST_F(Lifecycle, ObjectsWithATagAreFoundInCreationOrderAsTagsChange) {
  SceneObject* a = engine.createObject("a");
  SceneObject* b = engine.createObject("b");
  SceneObject* c = engine.createObject("c");
  c->setTag("Enemy");
  a->setTag("Enemy");
  SceneObject* copy = engine.copyObject(*c);
  std::vector<SceneObject*> found;
  engine.findObjectsWithTag("Enemy", found);
  EXPECT_EQ(found, (std::vector<SceneObject*>{a, c, copy}));
  b->setTag("Enemy");
  a->setTag("Player");
  c->setActive(false);
  engine.findObjectsWithTag("Enemy", found);
  EXPECT_EQ(found, (std::vector<SceneObject*>{b, copy}));
  EXPECT_EQ(engine.findWithTag("Player"), a);
  engine.destroy(b);
  engine.advanceFrame(0.01f);
  EXPECT_EQ(engine.findObjectsWithTag("Enemy"), (std::vector<SceneObject*>{copy}));
  EXPECT_EQ(engine.findObjectsWithTag("Untagged").size(), 0u);  // all three others tagged
  EXPECT_EQ(engine.findWithTag("nobody"), nullptr);

  // Switched back on, through a parent, copied while off: still in creation order.
  SceneObject* fleet = engine.createObject("fleet");
  SceneObject* member = engine.createObject("member", &fleet->transform());
  member->setTag("Enemy");
  fleet->setActive(false);
  SceneObject* offCopy = engine.copyObject(*c);  // c is off: so is its copy
  EXPECT_EQ(engine.findObjectsWithTag("Enemy"), (std::vector<SceneObject*>{copy}));
  c->setActive(true);
  fleet->setActive(true);
  offCopy->setActive(true);
  EXPECT_EQ(engine.findObjectsWithTag("Enemy"),
            (std::vector<SceneObject*>{c, copy, member, offCopy}));
  member->setTag("Player");
  EXPECT_EQ(engine.findWithTag("Player"), a);
  a->setActive(false);
  EXPECT_EQ(engine.findWithTag("Player"), member);
}

namespace {
struct Marker : engine::Component {};
struct Special : Marker {};
}  // namespace

// Searches by type answer in the scene's order (objects as listed, then
// components as on each object), whatever order the components came in,
// and leave out what is being destroyed or switched off.
TEST_F(Lifecycle, TypeSearchesFollowTheSceneOrder) {
  SceneObject* first = engine.createObject("first");
  SceneObject* second = engine.createObject("second");
  SceneObject* third = engine.createObject("third");
  Marker* onSecond = second->addComponent<Marker>();
  Marker* onThird = third->addComponent<Special>();
  Marker* onFirst = first->addComponent<Marker>();  // last added, first in the scene
  Marker* secondOnFirst = first->addComponent<Special>();
  using List = std::vector<Marker*>;
  EXPECT_EQ(engine.findObjectsOfType<Marker>(), (List{onFirst, secondOnFirst, onSecond, onThird}));
  EXPECT_EQ(engine.findObjectOfType<Marker>(), onFirst);
  EXPECT_EQ(engine.findObjectsOfType<Special>().size(), 2u);

  engine.destroy(onFirst);
  second->setActive(false);
  EXPECT_EQ(engine.findObjectsOfType<Marker>(), (List{secondOnFirst, onThird}));
  EXPECT_EQ(engine.findObjectOfType<Marker>(), secondOnFirst);
  engine.destroy(first);
  engine.advanceFrame(0.02f);
  EXPECT_EQ(engine.findObjectsOfType<Marker>(), (List{onThird}));
  second->setActive(true);
  EXPECT_EQ(engine.findObjectsOfType<Marker>(), (List{onSecond, onThird}));
}

namespace {
// A gun with nothing to aim at: leaves its frame moment and is called back.
struct Waiter : Recorder {
  using Recorder::Recorder;
  void rest() { skipMoment(Moment::kFrame); }
  void wake() { resumeMoment(Moment::kFrame); }
};
}  // namespace

// A component that left a moment it overrides gets it again once it asks,
// in its place in creation order, and not while it is switched off.
TEST_F(Lifecycle, AComponentLeavesAMomentAndComesBack) {
  auto* a = engine.createObject("a")->addComponent<Recorder>("a");
  auto* w = engine.createObject("w")->addComponent<Waiter>("w");
  auto* b = engine.createObject("b")->addComponent<Recorder>("b");
  engine.advanceFrame(0.005f);
  w->rest();
  w->rest();  // twice is once
  EXPECT_EQ(frames(), (Lines{"a", "b"}));
  w->wake();
  w->wake();
  EXPECT_EQ(frames(), (Lines{"a", "w", "b"}));
  w->rest();
  w->setEnabled(false);
  w->wake();  // asked while off: comes back only with the component
  EXPECT_EQ(frames(), (Lines{"a", "b"}));
  w->setEnabled(true);
  EXPECT_EQ(frames(), (Lines{"a", "w", "b"}));
  w->rest();
  w->object().setActive(false);
  w->wake();
  w->object().setActive(true);
  EXPECT_EQ(frames(), (Lines{"a", "w", "b"}));
  (void)a, (void)b;
}

namespace {
// A moment's override wherever a class may have it: from a base, kept
// private, made public.
struct Inherited : Recorder {
  using Recorder::Recorder;
};
struct PrivateFrame : engine::Component {
 private:
  void onFrame() override { journal().push_back("private:frame"); }
};
struct PublicFrame : engine::Component {
  void onFrame() override { journal().push_back("public:frame"); }
};
struct FirstFrameOnly : engine::Component {
  void onFirstFrame() override { journal().push_back("first-only:first"); }
};
}  // namespace

// Only a class that declares a moment nowhere is left off its walk from the
// start; every override is called, and so is each copy's.
TEST_F(Lifecycle, EveryOverrideIsCalledWhereverTheClassDeclaresIt) {
  SceneObject* o = engine.createObject("o");
  o->addComponent<Inherited>("inherited");
  o->addComponent<PrivateFrame>();
  o->addComponent<PublicFrame>();
  o->addComponent<Quiet>();
  o->addComponent<FirstFrameOnly>();
  const Lines all{"inherited", "private", "public"};
  EXPECT_EQ(frames(), all);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "first-only:first"), 1);
  engine.copyObject(*o);
  EXPECT_EQ(frames(), (Lines{"inherited", "private", "public", "inherited", "private", "public"}));
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "first-only:first"), 1);
}

namespace {
// Systems that take part in some of the frame's moments, declared in the
// ways a class may: directly, kept private, from a base, with an order.
struct FrameStartSystem : engine::EngineSystem {
  std::string name = "start";
  void beforeFrame() override { journal().push_back(name + ":before"); }
  void componentDestroyed(engine::Component&) override { journal().push_back(name + ":gone"); }
};
struct LateSystem : FrameStartSystem {
  LateSystem() { name = "late"; }
  int order() const override { return -1; }

 private:
  void draw() override { journal().push_back(name + ":draw"); }
};
// Adds a system from its own moment, the first time.
struct AddingSystem : engine::EngineSystem {
  engine::Engine* engine = nullptr;
  void afterLateFrame() override {
    journal().push_back("adding:after");
    if (engine) std::exchange(engine, nullptr)->addSystem(std::make_unique<LateSystem>());
  }
};
}  // namespace

// Each system is called in the moments it declares, in its order; one added
// during a moment is met from the next moment on.
TEST_F(Lifecycle, SystemsAreCalledInTheMomentsTheyDeclare) {
  engine.addSystem(std::make_unique<FrameStartSystem>());
  auto adding = std::make_unique<AddingSystem>();
  adding->engine = &engine;
  engine.addSystem(std::move(adding));
  SceneObject* doomed = engine.createObject("doomed");
  doomed->addComponent<Quiet>();
  engine.destroy(doomed);
  journal().clear();
  engine.advanceFrame(0.005f);
  EXPECT_EQ(journal(),
            (Lines{"start:before", "adding:after", "late:draw", "late:gone", "start:gone"}));
  journal().clear();
  engine.advanceFrame(0.005f);
  EXPECT_EQ(journal(), (Lines{"late:before", "start:before", "adding:after", "late:draw"}));
}

// Every change a scan of a class's components could see moves that class's
// number, and only that class's; looking does not.
TEST_F(Lifecycle, AClassActivityNumberMovesWithEveryChangeAScanCouldSee) {
  SceneObject* parent = engine.createObject("parent");
  SceneObject* o = engine.createObject("o", &parent->transform());
  Marker* marker = nullptr;
  SceneObject* copy = nullptr;
  o->addComponent<Special>();
  SceneObject* elsewhere = engine.createObject("elsewhere");
  struct Change {
    const char* what;
    std::function<void()> make;
    bool markerOnly;  // the Special beside it is untouched
  };
  const std::vector<Change> changes = {
      {"added", [&] { marker = o->addComponent<Marker>(); }, true},
      {"disabled", [&] { marker->setEnabled(false); }, true},
      {"enabled", [&] { marker->setEnabled(true); }, true},
      {"object off", [&] { o->setActive(false); }, false},
      {"object on", [&] { o->setActive(true); }, false},
      {"parent off", [&] { parent->setActive(false); }, false},
      {"parent on", [&] { parent->setActive(true); }, false},
      {"moved under an inactive parent",
       [&] {
         elsewhere->setActive(false);
         o->transform().setParent(&elsewhere->transform());
       },
       false},
      {"copied", [&] { copy = engine.copyObject(*o); }, false},
      {"component destroyed", [&] { engine.destroy(marker); }, true},
      {"object destroyed", [&] { engine.destroy(copy); }, false},
  };
  for (const Change& change : changes) {
    const uint64_t before = engine.activityRevision<Marker>();
    const uint64_t special = engine.activityRevision<Special>();
    change.make();
    EXPECT_GT(engine.activityRevision<Marker>(), before) << change.what;
    if (change.markerOnly) {
      EXPECT_EQ(engine.activityRevision<Special>(), special) << change.what;
    }
    engine.advanceFrame(0.005f);  // destruction happens here
    const uint64_t settled = engine.activityRevision<Marker>();
    (void)engine.findObjectsOfType<Marker>();
    engine.advanceFrame(0.005f);
    EXPECT_EQ(engine.activityRevision<Marker>(), settled) << change.what;
  }
}
