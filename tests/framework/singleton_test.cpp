/*
 * Checks which component each singleton base class hands out and what becomes of the others. The
 * typed tests run the same steps on four classes, and a persistence flag selects the expected
 * outcome: scene kinds leave later copies alone and go with their scene, while persistent kinds
 * outlive the scene and destroy a later copy together with its object. The remaining tests cover
 * separate slots, the internal kind, and lookups made while a scene is being built or torn down.
 * Removal of copies is checked after a frame has advanced, through Refs that turn false when their
 * target is gone.
 */
#include "framework/singleton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scenes.h"

using engine::Engine;
using engine::Ref;
using engine::SceneObject;

namespace {

// The two fields exist to show that an instance made on demand starts with its default values. The
// next three types repeat them so that one typed test fits all.
struct Controller : Orvik::SingletonScene<Controller> {
  int setting = 0;
  Ref<SceneObject> target;
};
struct ControllerPro : Orvik::SingletonScenePro<ControllerPro> {
  int setting = 0;
  Ref<SceneObject> target;
};
struct Service : Orvik::Singleton<Service> {
  int setting = 0;
  Ref<SceneObject> target;
};
struct ServicePro : Orvik::SingletonPro<ServicePro> {
  int setting = 0;
  Ref<SceneObject> target;
};
// Shows the registered slot directly. Unlike Instance(), reading it neither searches for a
// component nor creates one, so it can be null.
struct Internal : Orvik::SingletonInternal<Internal> {
  static Internal* registered() { return instance.get(); }
};
struct Passenger : engine::Component {};

// Pairs a singleton class with the lifetime expected of it, since a typed test receives only a
// single type parameter.
template <class T, bool Persistent>
struct Kind {
  using Type = T;
  static constexpr bool persistent = Persistent;
};

}  // namespace

template <class K>
class SingletonKinds : public ::testing::Test {
 protected:
  using T = typename K::Type;
  // Every test gets a fresh engine, so no object from an earlier test can be found as the
  // instance.
  Engine engine;
};

using Kinds = ::testing::Types<Kind<Controller, false>, Kind<ControllerPro, false>,
                               Kind<Service, true>, Kind<ServicePro, true>>;
TYPED_TEST_SUITE(SingletonKinds, Kinds);

TYPED_TEST(SingletonKinds, InstanceWithoutAComponentCreatesAnObjectNamedAfterTheClass) {
  using T = typename TestFixture::T;
  T* made = T::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->object().name(), engine::simpleTypeName(typeid(T)));
  EXPECT_EQ(made->setting, 0);
  EXPECT_FALSE(made->target);
  EXPECT_EQ(made->object().survivesSceneChange(), TypeParam::persistent);
  EXPECT_EQ(T::Instance(), made);
  // The repeated call above must reuse the first object, so exactly one component exists.
  EXPECT_EQ(this->engine.template findObjectsOfType<T>().size(), 1u);
}

TYPED_TEST(SingletonKinds, InstanceFindsALoadedActiveComponentAndSkipsInactiveOnes) {
  using T = typename TestFixture::T;
  SceneObject* hidden = this->engine.createObject("hidden");
  hidden->setActive(false);
  // The inactive component is added first, so a search that ignored the active state would meet it
  // before the right one.
  hidden->template addComponent<T>();
  T* placed = this->engine.createObject("placed")->template addComponent<T>();
  EXPECT_EQ(T::Instance(), placed);
  // No object bears the class name, so the lookup found the placed component and did not create
  // another.
  EXPECT_EQ(this->engine.find(engine::simpleTypeName(typeid(T))), nullptr);
}

TYPED_TEST(SingletonKinds, TheFirstCreatedIsTheInstanceAndALaterOneStaysOnlyInScenes) {
  using T = typename TestFixture::T;
  T* first = this->engine.createObject("first")->template addComponent<T>();
  SceneObject* laterObject = this->engine.createObject("later");
  // The passenger shares the later object and tells two outcomes apart: removing only the
  // duplicate component would leave it alive, removing the whole object does not.
  Ref<Passenger> passenger = laterObject->template addComponent<Passenger>();
  Ref<T> later = laterObject->template addComponent<T>();
  this->engine.advanceFrame(1.0f / 60);
  EXPECT_EQ(T::Instance(), first);
  // The persistent kinds remove the whole object of a later copy.
  EXPECT_EQ(static_cast<bool>(later), !TypeParam::persistent);
  EXPECT_EQ(static_cast<bool>(passenger), !TypeParam::persistent);
}

TYPED_TEST(SingletonKinds, AComponentOnAnObjectActivatedLaterDoesNotTakeOver) {
  using T = typename TestFixture::T;
  SceneObject* hidden = this->engine.createObject("hidden");
  hidden->setActive(false);
  Ref<T> waiting = hidden->template addComponent<T>();
  // The only component is on an inactive object, so Instance has to make a new one, which then
  // holds the slot.
  T* made = T::Instance();
  hidden->setActive(true);
  this->engine.advanceFrame(1.0f / 60);
  EXPECT_EQ(T::Instance(), made);
  // On activation the waiting component counts as a later copy: a scene kind stays in place
  // unused, a persistent kind is removed.
  EXPECT_EQ(static_cast<bool>(waiting), !TypeParam::persistent);
}

TYPED_TEST(SingletonKinds, AfterASceneChangeScenesHaveTheirOwnAndPersistentOnesStay) {
  using T = typename TestFixture::T;
  // Makes a scene builder that places one T on an object of the given name, so the name tells
  // which scene an instance came from.
  auto build = [](const char* name) {
    return [name](Engine& e) { e.createObject(name)->template addComponent<T>(); };
  };
  this->engine.scenes().add("A", build("in A"));
  this->engine.scenes().add("B", build("in B"));
  this->engine.scenes().load("A");
  T* fromA = T::Instance();
  EXPECT_EQ(fromA->object().name(), "in A");
  // Taken before the load, because a raw pointer to a scene kind would dangle afterwards and could
  // not be tested.
  Ref<T> keptRef = fromA;
  this->engine.scenes().load("B");
  T* now = T::Instance();
  ASSERT_NE(now, nullptr);
  if (TypeParam::persistent) {
    // The persistent instance from A already holds the slot when B builds its own, so B's is the
    // later copy.
    EXPECT_EQ(now, keptRef.get());
    EXPECT_EQ(this->engine.find("in B"), nullptr);  // the copy removed itself
  } else {
    EXPECT_FALSE(keptRef);
    EXPECT_EQ(now->object().name(), "in B");
  }
}

TYPED_TEST(SingletonKinds, ACopiedObjectRegistersLikeAnyLaterComponent) {
  using T = typename TestFixture::T;
  T* original = T::Instance();
  original->setting = 7;
  // The original is already registered, so the copy arrives second and is treated like one added
  // by hand.
  SceneObject* copy = this->engine.copyObject(original->object());
  Ref<T> copied = copy->template getComponent<T>();
  this->engine.advanceFrame(1.0f / 60);
  EXPECT_EQ(T::Instance(), original);
  EXPECT_EQ(static_cast<bool>(copied), !TypeParam::persistent);
}

class Singletons : public ::testing::Test {
 protected:
  Engine engine;
};

TEST_F(Singletons, SingleAndInstanceReturnTheSameComponent) {
  Service* single = Service::Single();
  EXPECT_EQ(Service::Instance(), single);
  EXPECT_EQ(Service::Single(), single);
}

TEST_F(Singletons, EachClassHasASlotOfItsOwn) {
  EXPECT_NE(static_cast<engine::Component*>(Controller::Instance()),
            static_cast<engine::Component*>(ControllerPro::Instance()));
  // Exactly two components in the engine: one for each class, with neither call adding a spare.
  EXPECT_EQ(engine.findObjectsOfType<engine::Component>().size(), 2u);
}

TEST_F(Singletons, PersistentFoundDuringASceneBuildIsKeptWhenItsCreationStepRuns) {
  // The lookup fills the slot before the deferred creation step: that step
  // must see itself and keep its object instead of destroying it.
  Service* found = nullptr;
  engine.scenes().add("Build", [&](Engine& e) {
    Service* placed = e.createObject("placed")->addComponent<Service>();
    found = Service::Instance();
    EXPECT_EQ(found, placed);
  });
  engine.scenes().add("Other", [](Engine&) {});
  engine.scenes().load("Build");
  Ref<Service> kept = found;
  engine.advanceFrame(1.0f / 60);
  // Leaving the scene proves the second half: the component was not only spared by its creation
  // step but also made persistent.
  engine.scenes().load("Other");
  EXPECT_TRUE(kept);
  EXPECT_EQ(Service::Instance(), kept.get());
}

TEST_F(Singletons, InternalRegistersTheFirstAndLeavesTheRest) {
  // Nothing has been added yet, so the slot is empty and reading it creates nothing.
  EXPECT_EQ(Internal::registered(), nullptr);
  Internal* first = engine.createObject("a")->addComponent<Internal>();
  Ref<Internal> second = engine.createObject("b")->addComponent<Internal>();
  engine.advanceFrame(1.0f / 60);
  EXPECT_EQ(Internal::registered(), first);
  // The internal kind ignores a second component but does not destroy it.
  EXPECT_TRUE(second);
}

namespace {
// Asks for the scene's controller as it goes, like a sound or score keeper
// that reports its last state when switched off.
struct AsksOnDisable : engine::Component {
  // Points at the test's counter and is set right after the component is added. While it is null,
  // switching off counts nothing.
  int* answered = nullptr;
  void onDisable() override {
    // Counts only when a controller was handed back, so the total shows how many askers got an
    // answer.
    if (Controller::Instance() && answered) ++*answered;
  }
};
}  // namespace

// Objects freed earlier in the same destruction pass leave holes in the
// engine's object list; the search behind Instance must step over them.
TEST_F(Singletons, InstanceFromADisableMomentWhileObjectsAreBeingDestroyed) {
  struct Case {
    const char* name;
    bool sceneLoad;
  };
  for (const Case& c :
       {Case{"several destroyed at the end of a frame", false}, Case{"a scene load", true}}) {
    SCOPED_TRACE(c.name);
    Engine e;
    int answered = 0;
    std::vector<SceneObject*> askers;
    e.scenes().add("Sea", [&](Engine& en) {
      en.createObject("controller")->addComponent<Controller>();
      // The askers are created after the controller, so the objects they search through change
      // while they are still being switched off.
      for (int i = 0; i < 6; ++i) {
        SceneObject* o = en.createObject("asker " + std::to_string(i));
        o->addComponent<AsksOnDisable>()->answered = &answered;
        askers.push_back(o);
      }
    });
    e.scenes().add("Harbour", [](Engine&) {});
    e.scenes().load("Sea");
    e.advanceFrame(1.0f / 60);
    if (c.sceneLoad) {
      e.scenes().load("Harbour");
    } else {
      // The controller is marked first and the askers after it. The requests are carried out in
      // the frame below, so the askers are switched off while their controller is going too.
      e.destroy(&Controller::Instance()->object());
      for (SceneObject* o : askers) e.destroy(o);
      e.advanceFrame(1.0f / 60);
    }
    // Each of the six askers must be answered exactly once, in both ways of being destroyed.
    EXPECT_EQ(answered, 6);
  }
}
