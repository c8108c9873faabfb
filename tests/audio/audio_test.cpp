/*
 * Tests of audio playback, driven by hand-stepped frames. Most cases share a fixture holding one
 * engine and its audio system: a test sets up a source, starts it, advances frames, then reads the
 * source's own state, the system's list of sounding voices and its record of past plays. Two cases
 * install a recording device to see what the system submits to the output. The last group covers
 * which listener is heard and which sources are listed as they are copied, switched and destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"

using engine::AudioClip;
using engine::AudioSource;
using engine::PlayingSound;

namespace {
// Keeps what the system handed over last.
struct RecordingDevice : engine::AudioDevice {
  // Both pointers lead to locals of the test, which reads them after the system has taken
  // ownership of the device. They must be set before the first frame, and no frame may run once
  // those locals are gone.
  std::vector<PlayingSound>* sounds;
  engine::ListenerPose* listener;
  void submit(const std::vector<PlayingSound>& s, const engine::ListenerPose& l) override {
    *sounds = s;
    *listener = l;
  }
};
}  // namespace

// Declaration order matters here: the system is fetched from the engine during construction, so
// the engine has to come first. It also means the audio system exists before any object a test
// creates.
class Audio : public ::testing::Test {
 protected:
  // A quarter second is exact in binary, so sums of steps land exactly on clip ends: four steps
  // make the one-second clip, two make the half-second one.
  static constexpr float kStep = 0.25f;
  engine::Engine engine;
  engine::AudioSystem& system = engine::audio(engine);
  engine::AudioClipPtr second = AudioClip::make("second", 1.0f);
  engine::AudioClipPtr blip = AudioClip::fromSamples("blip", std::vector<float>(22050, 0.5f));

  AudioSource* source(const char* name = "speaker") {
    return engine.createObject(name)->addComponent<AudioSource>();
  }
};

// Position is frames times step times pitch. Three frames at pitch 1 give 0.75, and a fourth
// reaches the end, which stops the source and puts its time back to 0. A looping clip wraps
// instead, so five frames (1.25 s) read 0.25. At pitch 0 the position never moves and the source
// counts as playing throughout.
TEST_F(Audio, ClipPlaysAtItsPitchAndStopsAtItsEnd) {
  struct Case {
    float pitch;
    bool loop;
    int frames;
    bool playing;
    float time;
  };
  const Case cases[] = {
      {1, false, 3, true, 0.75f}, {1, false, 4, false, 0},   {2, false, 1, true, 0.5f},
      {2, false, 2, false, 0},    {1, true, 5, true, 0.25f}, {0, false, 8, true, 0},
  };
  // Sources from earlier cases stay in the engine, and some go on playing, so each case checks
  // only the source it made.
  for (const Case& c : cases) {
    AudioSource* s = source();
    s->clip = second;
    s->pitch = c.pitch;
    s->loop = c.loop;
    s->play();
    engine.advanceFrames(c.frames, kStep);
    EXPECT_EQ(s->isPlaying(), c.playing) << c.pitch << " " << c.loop << " " << c.frames;
    EXPECT_FLOAT_EQ(s->time(), c.time) << c.pitch << " " << c.loop << " " << c.frames;
  }
}

// A time scale of 0 stops game time, yet one frame still moves the clip by the full real step.
TEST_F(Audio, RealTimeDrivesPlaybackEvenWhenGameTimeIsFrozen) {
  AudioSource* s = source();
  s->clip = second;
  s->play();
  engine.time().setTimeScale(0);
  engine.advanceFrame(kStep);
  EXPECT_FLOAT_EQ(s->time(), kStep);
}

TEST_F(Audio, StopPauseAndResume) {
  AudioSource* s = source();
  s->clip = second;
  s->play();
  engine.advanceFrame(kStep);
  s->pause();
  EXPECT_FALSE(s->isPlaying());
  engine.advanceFrames(2, kStep);
  // Pausing keeps the position: the two frames spent paused add nothing, and resuming goes on from
  // 0.25.
  EXPECT_FLOAT_EQ(s->time(), kStep);
  s->resume();
  engine.advanceFrame(kStep);
  EXPECT_FLOAT_EQ(s->time(), 2 * kStep);
  s->play();  // from the start again
  EXPECT_FLOAT_EQ(s->time(), 0);
  s->playOneShot(blip);
  // Stopping ends the one-shots as well as the main clip; the blip started just above has not had
  // a frame in which to end by itself.
  s->stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->oneShotCount(), 0);
}

TEST_F(Audio, OneShotsOverlapAndEndOnTheirOwn) {
  AudioSource* s = source();
  s->clip = second;
  s->setVolume(0.8f);
  s->play();
  s->playOneShot(blip, 0.5f);  // half a second long
  engine.advanceFrame(kStep);
  s->playOneShot(blip);
  engine.advanceFrame(kStep);  // the first one-shot has ended
  // After two frames the first blip has reached 0.5 s and is gone, while the second stands at 0.25
  // s. The source's main clip is listed ahead of its one-shot.
  ASSERT_EQ(system.playing().size(), 2u);
  EXPECT_FALSE(system.playing()[0].oneShot);
  EXPECT_TRUE(system.playing()[1].oneShot);
  EXPECT_FLOAT_EQ(system.playing()[1].volume, 0.8f);
  EXPECT_FLOAT_EQ(system.playing()[1].time, kStep);
  engine.advanceFrame(kStep);
  EXPECT_EQ(s->oneShotCount(), 0);
  EXPECT_TRUE(s->isPlaying());

  // The record holds starts, not what still sounds, so all three plays remain although both blips
  // have ended. Each entry's volume is the source's times the one-shot's own: 0.8 * 0.5 = 0.4.
  ASSERT_EQ(system.playEvents().size(), 3u);
  EXPECT_EQ(system.playEvents()[1].clip, "blip");
  EXPECT_TRUE(system.playEvents()[1].oneShot);
  EXPECT_FLOAT_EQ(system.playEvents()[1].volume, 0.4f);
}

TEST_F(Audio, ClipAtPointLivesAsLongAsItsClip) {
  AudioSource* s = AudioSource::playClipAtPoint(blip, {1, 2, 3}, 0.5f);
  ASSERT_NE(s, nullptr);
  // The Ref turns false when the object is destroyed, so the test can ask about it afterwards; the
  // plain source pointer must not be used past that point.
  engine::Ref<engine::SceneObject> object = &s->object();
  EXPECT_EQ(object->name(), "One shot audio");
  engine.advanceFrame(kStep);
  ASSERT_TRUE(object);
  ASSERT_EQ(system.playing().size(), 1u);
  EXPECT_EQ(system.playing()[0].position, (engine::Vector3{1, 2, 3}));
  EXPECT_FLOAT_EQ(system.playing()[0].spatialBlend, 1);
  EXPECT_FLOAT_EQ(system.playing()[0].volume, 0.5f);
  engine.advanceFrame(kStep);  // the clip ends in this frame
  EXPECT_FALSE(object);
  EXPECT_TRUE(system.playing().empty());
  engine::LogCapture log;
  EXPECT_EQ(AudioSource::playClipAtPoint(nullptr, {}), nullptr);
  EXPECT_TRUE(log.contains("playClipAtPoint was given no clip"));
}

TEST_F(Audio, DeviceHearsMuteVolumeAndTheListener) {
  std::vector<PlayingSound> heard;
  engine::ListenerPose pose;
  auto device = std::make_unique<RecordingDevice>();
  device->sounds = &heard;
  device->listener = &pose;
  // The move leaves the local pointer empty, so the device has to be wired up before this call.
  system.setDevice(std::move(device));
  engine::SceneObject* ears = engine.createObject("ears");
  ears->addComponent<engine::AudioListener>();
  ears->transform().setPosition({0, 5, 0});

  AudioSource* s = source();
  s->clip = second;
  s->setVolume(1.7f);
  s->mute = true;
  s->loop = true;
  s->play();
  engine.advanceFrame(kStep);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_TRUE(heard[0].muted);
  // A volume of 1.7 is clamped to 1. Mute travels as a separate flag and leaves the volume as it
  // is.
  EXPECT_FLOAT_EQ(heard[0].volume, 1);
  EXPECT_TRUE(heard[0].loop);
  EXPECT_EQ(heard[0].clip, second);
  EXPECT_EQ(pose.position, (engine::Vector3{0, 5, 0}));
  // The voice number identifies one play: it stays the same from frame to frame through volume and
  // mute changes, and a restart of the same clip gets a different one.
  uint64_t voice = heard[0].voice;

  s->mute = false;
  s->setVolume(0.3f);
  engine.advanceFrame(kStep);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_FALSE(heard[0].muted) << "a muted source goes on playing";
  EXPECT_FLOAT_EQ(heard[0].volume, 0.3f);
  EXPECT_EQ(heard[0].voice, voice);
  s->play();
  engine.advanceFrame(kStep);
  EXPECT_NE(heard[0].voice, voice) << "a new play is a new voice";
}

// Playing on a disabled source logs a message and starts nothing. With playOnEnable set,
// activating the object starts the clip without a call to play.
TEST_F(Audio, OnlyActiveSourcesPlay) {
  engine::LogCapture log;
  AudioSource* s = source();
  s->clip = second;
  s->setEnabled(false);
  s->play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(log.containsFragment("Cannot play on an audio source that is not active"));

  s->setEnabled(true);
  s->play();
  s->object().setActive(false);  // deactivating stops it
  EXPECT_FALSE(s->isPlaying());

  s->playOnEnable = true;
  s->object().setActive(true);
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(Audio, CopyTakesTheSettingsButNotThePlayback) {
  AudioSource* s = source();
  s->clip = second;
  s->pitch = 1.5f;
  s->play();
  engine::SceneObject* copy = engine.copyObject(s->object());
  auto* c = copy->getComponent<AudioSource>();
  EXPECT_EQ(c->clip, second);
  EXPECT_FLOAT_EQ(c->pitch, 1.5f);
  EXPECT_FALSE(c->isPlaying());
}

// A long battle plays sounds for ever; the record keeps only the latest.
TEST_F(Audio, PlayRecordKeepsTheLatestPlaysOnly) {
  AudioSource* s = source();
  const size_t limit = engine::AudioSystem::kPlayEventLimit;
  const engine::AudioClipPtr clips[] = {AudioClip::make("a", 0.01f), AudioClip::make("b", 0.01f),
                                        AudioClip::make("c", 0.01f)};
  // Runs far past the limit, checking the bound after every single play. The last index is 10 *
  // limit + 6, which picks the clip expected at the back of the record.
  for (size_t i = 0; i < 10 * limit + 7; ++i) {
    s->playOneShot(clips[i % 3], 1);
    // Moves the frame number on now and then; if all plays fell in one frame, the order check at
    // the end would prove nothing.
    if (i % 50 == 0) engine.advanceFrame(kStep);
    EXPECT_LE(system.playEvents().size(), limit);
  }
  const auto& events = system.playEvents();
  // The record may drop old entries in batches, so only half the limit is demanded here.
  ASSERT_GE(events.size(), limit / 2);
  EXPECT_EQ(events.back().clip, clips[(10 * limit + 6) % 3]->name());
  for (size_t i = 1; i < events.size(); ++i) EXPECT_LE(events[i - 1].frame, events[i].frame);
}

// The listener heard is the first enabled one on an active object, in object
// creation order, whichever switched on last.
TEST_F(Audio, TheFirstEnabledListenerIsHeard) {
  std::vector<PlayingSound> heard;
  engine::ListenerPose pose;
  auto device = std::make_unique<RecordingDevice>();
  device->sounds = &heard;
  device->listener = &pose;
  system.setDevice(std::move(device));
  // The height of each listener tells which one was heard.
  auto ears = [&](float y) {
    engine::SceneObject* o = engine.createObject("ears");
    o->transform().setPosition({0, y, 0});
    return o->addComponent<engine::AudioListener>();
  };
  engine::AudioListener* first = ears(1);
  engine::AudioListener* second = ears(2);
  struct Step {
    const char* what;
    std::function<void()> change;
    float y;
  };
  // The steps build on each other. By the fifth, the first listener's object is off and the second
  // is destroyed, so nobody listens and the pose must fall back to 0 rather than keep the last
  // height of 2.
  const Step steps[] = {
      {"both on", [] {}, 1},
      {"first disabled", [&] { first->setEnabled(false); }, 2},
      {"first back", [&] { first->setEnabled(true); }, 1},
      {"first's object off", [&] { first->object().setActive(false); }, 2},
      {"second destroyed too", [&] { engine.destroy(&second->object()); }, 0},
      {"first's object on", [&] { first->object().setActive(true); }, 1},
  };
  for (const Step& step : steps) {
    step.change();
    engine.advanceFrame(kStep);
    EXPECT_EQ(pose.position.y, step.y) << step.what;
  }
}

// A listener placed before the first audio source (and so before the audio
// system) is heard all the same.
TEST(AudioListeners, AListenerFromBeforeTheSystemIsHeard) {
  // Uses its own engine because the fixture would create the audio system at once. The first frame
  // runs with the listener alone, and the system is fetched only afterwards.
  engine::Engine e;
  engine::SceneObject* o = e.createObject("ears");
  o->transform().setPosition({0, 3, 0});
  o->addComponent<engine::AudioListener>();
  e.advanceFrame(0.1f);
  engine::AudioSystem& system = engine::audio(e);
  e.advanceFrame(0.1f);
  EXPECT_EQ(system.listener().position.y, 3);
}

TEST_F(Audio, EverySourceIsListedUntilItIsDestroyed) {
  AudioSource* a = source("a");
  engine::SceneObject* copy = engine.copyObject(a->object());
  AudioSource* b = copy->getComponent<AudioSource>();
  AudioSource* hidden = source("hidden");
  hidden->object().setActive(false);  // created already: listed while inactive
  // Counting, rather than finding, also catches a source entered twice.
  auto listed = [&](const AudioSource* s) {
    const auto& all = system.allSources();
    return std::count(all.begin(), all.end(), s);
  };
  auto enabled = [&](const AudioSource* s) {
    const auto& on = system.enabledSources();
    return std::count(on.begin(), on.end(), s);
  };
  EXPECT_EQ(listed(a), 1);
  EXPECT_EQ(listed(b), 1);
  EXPECT_EQ(listed(hidden), 1);
  EXPECT_EQ(enabled(a), 1);
  EXPECT_EQ(enabled(b), 1);  // the index copied with it is not its own
  EXPECT_EQ(enabled(hidden), 0);
  b->setEnabled(false);
  hidden->object().setActive(true);
  EXPECT_EQ(enabled(b), 0);
  EXPECT_EQ(enabled(hidden), 1);
  engine.destroy(&a->object());
  // This destroys only the component, while the line above destroys the whole object; either way
  // the source must leave both lists.
  engine.destroy(hidden);
  b->setEnabled(true);
  engine.advanceFrame(kStep);
  EXPECT_EQ(system.allSources().size(), 1u);
  EXPECT_EQ(listed(b), 1);
  EXPECT_EQ(system.enabledSources(), std::vector<AudioSource*>{b});
}
