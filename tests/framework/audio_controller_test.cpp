/*
 * Checks that the controller carries two stored switches over to the mute flags of audio sources
 * on each frame. The source set as background music follows the music switch, and the other active
 * sources follow the sound switch. Tests change a key, a source, a role or the whole store,
 * advance one frame and read the flags. The remaining tests call the controller directly to mute,
 * change the music or play the click.
 */
#include "framework/audio_controller.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/audio/audio_system.h"
#include "engine/store/key_value_store.h"
#include "engine/store/memory_store.h"
#include "framework/saved_keys.h"

using engine::AudioClip;
using engine::AudioSource;
using Orvik::AudioController;
namespace keys = Orvik::SavedKeys;

namespace {
constexpr float kFrame = 1.0f / 60;
}  // namespace

class AudioControllers : public ::testing::Test {
 protected:
  // The members below are built in this order and each uses the engine, so it must stay first.
  engine::Engine engine;
  engine::AudioSystem& system = engine::audio(engine);
  AudioController* controller = engine.createObject("sound")->addComponent<AudioController>();
  AudioSource* music = source("music");
  AudioSource* click = source("click");
  AudioSource* effect = source("effect");

  // The effect source is given no role, so it stands for any ordinary sound in the scene.
  void SetUp() override {
    controller->BackGroundMusic = music;
    controller->clickAudio = click;
  }

  AudioSource* source(const char* name) {
    return engine.createObject(name)->addComponent<AudioSource>();
  }
};

// An empty optional means the key is not written at all, which differs from storing 0.
struct SwitchCase {
  std::optional<int> music;
  std::optional<int> sound;
  bool musicMuted;
  bool soundMuted;
};

class SoundSwitches : public AudioControllers, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SoundSwitches, OnlyAValueOfExactlyOneLeavesASwitchOn) {
  const SwitchCase& c = GetParam();
  if (c.music) engine.store().setInt(keys::kIsMusicAuio, *c.music);
  if (c.sound) engine.store().setInt(keys::kIsSoundAuio, *c.sound);
  engine.advanceFrame(kFrame);
  EXPECT_EQ(music->mute, c.musicMuted);
  EXPECT_EQ(click->mute, c.soundMuted);
  EXPECT_EQ(effect->mute, c.soundMuted);
}

// Both a missing key and a 2 mute, so the stored number is not treated as a plain true or false.
// The mixed cases show that each switch acts on its own sources.
INSTANTIATE_TEST_SUITE_P(Keys, SoundSwitches,
                         ::testing::Values(SwitchCase{std::nullopt, std::nullopt, true, true},
                                           SwitchCase{1, 1, false, false},
                                           SwitchCase{0, 1, true, false},
                                           SwitchCase{1, 0, false, true},
                                           SwitchCase{2, 2, true, true},
                                           SwitchCase{1, std::nullopt, false, true}));

TEST_F(AudioControllers, SwitchesAndNewSourcesAreCaughtOnTheNextFrame) {
  engine.store().setInt(keys::kIsSoundAuio, 1);
  engine.advanceFrame(kFrame);
  EXPECT_FALSE(effect->mute);
  AudioSource* later = source("later");
  AudioSource* hidden = source("hidden");
  hidden->object().setActive(false);
  // Writing the key after adding the sources lets one frame test both the changed switch and the
  // newly added source.
  engine.store().setInt(keys::kIsSoundAuio, 0);
  engine.advanceFrame(kFrame);
  EXPECT_TRUE(effect->mute);
  EXPECT_TRUE(later->mute);
  EXPECT_FALSE(hidden->mute);  // only active sources are collected
}

// The sources are walked again only when something changed: each change that
// matters must still reach them on the next frame.
TEST_F(AudioControllers, WhatComesBackOrChangesRoleIsCaughtOnTheNextFrame) {
  engine.store().setInt(keys::kIsMusicAuio, 1);
  engine.advanceFrame(kFrame);
  ASSERT_TRUE(effect->mute);
  effect->object().setActive(false);
  // The sound key was not set, so the source should be muted. Clearing the flag while it is
  // inactive leaves its return as the only change the controller can react to.
  effect->mute = false;  // as a source put away might come back
  effect->object().setActive(true);
  engine.advanceFrame(kFrame);
  EXPECT_TRUE(effect->mute);

  // The music key is 1 and the sound key is missing, so swapping roles swaps the flags: the effect
  // becomes audible and the old music is muted.
  controller->BackGroundMusic = effect;  // the old music is a sound now
  engine.advanceFrame(kFrame);
  EXPECT_TRUE(music->mute);
  EXPECT_FALSE(effect->mute);

  controller->SetVolumeMute(false);  // by hand: the switch wins next frame
  engine.advanceFrame(kFrame);
  EXPECT_TRUE(music->mute);
  EXPECT_TRUE(click->mute);
}

TEST_F(AudioControllers, AStorePutInPlaceOfTheOldIsReadOnTheNextFrame) {
  engine.store().setInt(keys::kIsSoundAuio, 1);
  engine.advanceFrame(kFrame);
  ASSERT_FALSE(effect->mute);
  auto fresh = std::make_unique<engine::MemoryStore>();  // the switch is off there
  // No key is written after the swap, so the change has to be noticed from the store itself and
  // not from a write to it.
  engine.setStore(std::move(fresh));
  engine.advanceFrame(kFrame);
  EXPECT_TRUE(effect->mute);
}

TEST_F(AudioControllers, SetVolumeMuteLeavesTheMusicAlone) {
  controller->SetVolumeMute(true);
  // No frame is advanced in this test, so the stored switches do not overwrite the flags set by
  // hand.
  EXPECT_FALSE(music->mute);
  EXPECT_TRUE(effect->mute);
  controller->SetVolumeMute(false);
  EXPECT_FALSE(effect->mute);
}

TEST_F(AudioControllers, PlayBackGroundRestartsTheMusicWithTheNewClip) {
  music->clip = AudioClip::make("old", 10);
  music->play();
  // Half a second of playing moves the position off 0, so that the reset checked below means
  // something.
  engine.advanceFrames(30, kFrame);
  ASSERT_GT(music->time(), 0);
  auto tune = AudioClip::make("tune", 10);
  controller->PlayBackGround(tune);
  EXPECT_EQ(music->clip, tune);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(music->time(), 0);
  // Asserted because the next line reads the last element, which an empty list does not have.
  ASSERT_FALSE(system.playEvents().empty());
  EXPECT_EQ(system.playEvents().back().clip, "tune");
}

TEST_F(AudioControllers, ClickPlaysTheClickSoundFromItsStart) {
  click->clip = AudioClip::make("click", 1);
  controller->Click();
  // Ten frames are about 0.17 seconds of a one-second clip, so the second click lands while the
  // first still plays and must restart it.
  engine.advanceFrames(10, kFrame);
  controller->Click();
  EXPECT_TRUE(click->isPlaying());
  EXPECT_EQ(click->time(), 0);
  // Each click is recorded as a play of its own, even when it cuts the last one short.
  EXPECT_EQ(system.playEvents().size(), 2u);
  controller->clickAudio = nullptr;
  controller->Click();  // no click source: nothing happens
  EXPECT_EQ(system.playEvents().size(), 2u);
}
