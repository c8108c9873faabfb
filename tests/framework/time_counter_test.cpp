/*
 * Exercises a counter that ticks up from a start value and runs an action on reaching its end. A
 * counter is built with action, length, start value and clock flag, and begins at Start, either
 * running or held until Play. Since its count is visible only through Output, the tests advance
 * the simulated engine and compare the rendered text. The later tables cover tick speeds and the
 * arithmetic of each format.
 */
#include "framework/time_counter.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/scenes.h"

using engine::Engine;
using Orvik::TimeCounter;
using Format = TimeCounter::Format;

namespace {
constexpr float kFrame = 1.0f / 60;
}  // namespace

class TimeCounters : public ::testing::Test {
 protected:
  Engine engine;
  // Counts how often the action ran, so a test can tell a missed completion from a repeated one.
  int completions = 0;
  Orvik::Action complete() {
    return [this] { ++completions; };
  }
};

TEST_F(TimeCounters, ACounterHeldFromTheStartWaitsForPlayThenTicksThrice) {
  TimeCounter counter(complete(), 3, 0, false);
  counter.Start(false);
  // Time spent held does not count: the display is still "00" after ten seconds.
  engine.advanceSeconds(10, kFrame);
  EXPECT_EQ(counter.Output(Format::secs), "00");
  counter.Play();
  engine.advanceSeconds(2.9, kFrame);
  EXPECT_EQ(counter.Output(Format::secs), "02");
  EXPECT_EQ(completions, 0);
  // In all 3.2 s have passed since Play, enough for the third tick. The five seconds that follow
  // show that the action runs once only.
  engine.advanceSeconds(0.3, kFrame);
  EXPECT_EQ(completions, 1);
  engine.advanceSeconds(5, kFrame);
  EXPECT_EQ(completions, 1);
}

TEST_F(TimeCounters, ACounterWhoseEndIsNotAboveItsStartCompletesDuringStart) {
  // The length is added to the start value 5, so the ends are 5 and 1. Neither is above the start,
  // and the action runs within Start without a frame passing.
  for (float seconds : {0.0f, -4.0f}) {
    TimeCounter counter(complete(), seconds, 5, false);
    counter.Start(false);
    EXPECT_EQ(counter.Output(Format::secs), "05");
  }
  EXPECT_EQ(completions, 2);
}

TEST_F(TimeCounters, PlusMovesTheEndOfARunningCounter) {
  TimeCounter counter(complete(), 60, 0, false);
  counter.Start(true);
  engine.advanceSeconds(10, kFrame);
  // The end moves from 60 to 90. After 80 s in all the counter is past its old end and still
  // running, and after 100 s it has stopped at 90.
  counter.Plus(30);
  engine.advanceSeconds(70, kFrame);  // well past 60 ticks
  EXPECT_EQ(completions, 0);
  engine.advanceSeconds(20, kFrame);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(counter.Output(Format::secs), "90");
}

TEST_F(TimeCounters, ACompletedCounterRendersTheRemainderMinusOne) {
  TimeCounter counter(complete(), 3, 0, true);
  counter.Start(true);
  engine.advanceSeconds(4, kFrame);
  ASSERT_EQ(completions, 1);
  EXPECT_EQ(counter.Output(Format::secs), "03");
  // The inverse format shows end minus count minus one. At the end that is 3 - 3 - 1 = -1,
  // rendered as "-01" seconds.
  EXPECT_EQ(counter.Output(Format::milesecesInverse), "00 : -01");
}

TEST_F(TimeCounters, PauseLetsTheTickUnderWayCountAndHoldsTheNext) {
  TimeCounter counter(complete(), 10, 0, false);
  counter.Start(true);
  engine.advanceSeconds(0.5, kFrame);
  // Half a second into the first tick. That tick still completes, giving "01", and the next one
  // waits for Play.
  counter.Pause();
  engine.advanceSeconds(5, kFrame);
  EXPECT_EQ(counter.Output(Format::secs), "01");
  counter.Play();
  engine.advanceSeconds(1.1, kFrame);
  EXPECT_EQ(counter.Output(Format::secs), "02");
}

TEST_F(TimeCounters, StopEndsTheCountWithoutTheAction) {
  TimeCounter counter(complete(), 2, 0, false);
  counter.Start(true);
  engine.advanceSeconds(1.5, kFrame);
  // Half way through the second tick. That tick is abandoned, so the count stays at "01" and the
  // action does not run.
  counter.Stop();
  engine.advanceSeconds(5, kFrame);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(counter.Output(Format::secs), "01");
}

TEST_F(TimeCounters, GameTimeCountersHoldAtTimeScaleZeroRealTimeOnesGoOn) {
  TimeCounter game(complete(), 10, 0, false);
  TimeCounter real(complete(), 10, 0, true);
  game.Start(true);
  real.Start(true);
  engine.time().setTimeScale(0);
  // Only real time passes here: three whole ticks for one counter, none for the other.
  engine.advanceSeconds(3.5, kFrame);
  EXPECT_EQ(game.Output(Format::secs), "00");
  EXPECT_EQ(real.Output(Format::secs), "03");
}

TEST_F(TimeCounters, ACounterOnTheServiceKeepsCountingAcrossSceneChanges) {
  engine.scenes().add("A", [](Engine&) {});
  engine.scenes().add("B", [](Engine&) {});
  engine.scenes().load("A");
  TimeCounter counter(complete(), 2, 0, false);
  counter.Start(true);
  engine.advanceSeconds(1.1, kFrame);
  // The two stretches of 1.1 s add up to the 2 s needed only if the count survives this load.
  engine.scenes().load("B");
  engine.advanceSeconds(1.1, kFrame);
  EXPECT_EQ(completions, 1);
}

TEST_F(TimeCounters, DroppingARunningCounterEndsItsRoutine) {
  auto counter = std::make_unique<TimeCounter>(complete(), 2, 0, false);
  counter->Start(true);
  engine.advanceSeconds(0.5, kFrame);
  // Destroying the counter must stop its routine, or the action would still run when the two
  // seconds are over.
  counter.reset();
  engine.advanceSeconds(3, kFrame);
  EXPECT_EQ(completions, 0);
}

// Speeds above 1 tick every frame once the first tick has waited for its
// routine point; below 1 (left open by the game) they tick as speed 1 does.
struct SpeedCase {
  // Passed to Speed() before Start. Zero and negative values are included on purpose.
  int speed;
  double seconds;
  const char* count;
};

class CounterSpeeds : public TimeCounters, public ::testing::WithParamInterface<SpeedCase> {};

TEST_F(TimeCounters, ARunningCounterTicksOncePerSecond) {
  bool done = false;
  TimeCounter counter([&] { done = true; }, 60, 0, false);
  counter.Start(true);
  engine.advanceSeconds(60, kFrame);
  EXPECT_FALSE(done);  // the first tick waited one frame for its routine point
  engine.advanceFrame(kFrame);
  EXPECT_TRUE(done);
}

TEST_P(CounterSpeeds, TicksFollowTheSpeed) {
  TimeCounter counter(complete(), 100, 0, false);
  counter.Speed(GetParam().speed);
  counter.Start(true);
  engine.advanceSeconds(GetParam().seconds, kFrame);
  EXPECT_EQ(counter.Output(Format::secs), GetParam().count);
}

// At the speeds that tick once a second, 2.5 s holds two whole ticks. At speed 5, 20 frames give
// 19 ticks, because the first frame goes to waiting for the routine point.
INSTANTIATE_TEST_SUITE_P(Speeds, CounterSpeeds,
                         ::testing::Values(SpeedCase{1, 2.5, "02"}, SpeedCase{0, 2.5, "02"},
                                           SpeedCase{-3, 2.5, "02"},
                                           SpeedCase{5, 20 * kFrame, "19"}));

// A held counter started from `incr` towards `seconds` shows exactly that
// count, which makes any rendering reachable.
struct OutputCase {
  Format format;
  int incr;
  float seconds;
  const char* text;
};

class CounterOutput : public TimeCounters, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(CounterOutput, RendersTheCount) {
  const OutputCase& c = GetParam();
  // The length is reduced by the start value so that the end comes out at c.seconds. The rows
  // starting at 123 of 120 and 100 of 30.5 are past their end and complete during Start, so a null
  // action has to be accepted there.
  TimeCounter counter(nullptr, c.seconds - static_cast<float>(c.incr), c.incr, false);
  counter.Start(false);
  EXPECT_EQ(counter.Output(c.format), c.text);
}

// minsecs renders the count plus one, so 119 gives 120 s or "02 : 00", and 3599 gives "60 : 00"
// with no hours. milisces divides by 1000 and drops the fraction: 12345 gives "012". The inverse
// format cuts the fraction only after subtracting: 30.5 - 100 - 1 = -70.5 becomes -70, shown as
// "-01 : -10". A format value outside the enum renders like secs.
INSTANTIATE_TEST_SUITE_P(
    Formats, CounterOutput,
    ::testing::Values(OutputCase{Format::minsecs, 0, 120, "00 : 01"},
                      OutputCase{Format::milesecesInverse, 0, 120, "01 : 59"},
                      OutputCase{Format::minsecs, 119, 120, "02 : 00"},
                      OutputCase{Format::milesecesInverse, 119, 120, "00 : 00"},
                      OutputCase{Format::secs, 7, 120, "07"},
                      OutputCase{Format::secs, 123, 120, "123"},
                      OutputCase{Format::secs, -5, 120, "-05"},
                      OutputCase{static_cast<Format>(9), 4, 120, "04"},
                      OutputCase{Format::minsecs, 3599, 4000, "60 : 00"},
                      OutputCase{Format::minsecs, -2, 120, "00 : -01"},
                      OutputCase{Format::minsecs, -62, 120, "-01 : -01"},
                      OutputCase{Format::milisces, 999, 2000, "000"},
                      OutputCase{Format::milisces, 12345, 20000, "012"},
                      OutputCase{Format::milisces, -1500, 120, "-001"},
                      OutputCase{Format::milesecesInverse, 0, 60.9f, "00 : 59"},
                      OutputCase{Format::milesecesInverse, 100, 30.5f, "-01 : -10"}));
