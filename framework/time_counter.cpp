/*
 * Runs a count of whole seconds as a coroutine and renders it as text. Start launches Behaviour on
 * the coroutine service; each pass waits while the counter is held, waits one tick and raises
 * `incr`, until it reaches `seconds` and the completion action runs. The setters only change
 * fields that the routine reads again later, and Output reads those same fields without touching
 * the count.
 */
#include "framework/time_counter.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "framework/tools/number_text.h"

namespace Orvik {

namespace {

std::string minutesAndSeconds(int64_t minutes, int64_t seconds) {
  return Padded(minutes, 2) + " : " + Padded(seconds, 2);
}

}  // namespace

TimeCounter::TimeCounter(Action OnComplete, float m_seconds, int32_t m_startFrom, bool m_realTime)
    : CoroutineDelay(std::move(OnComplete), static_cast<float>(m_startFrom) + m_seconds,
                     m_realTime),
      startFrom(m_startFrom) {}

TimeCounter::~TimeCounter() {
  // An empty `host` means that Start never ran or the service is already gone; either way there is
  // no routine left to stop.
  if (CoroutineHandler* service = host.get()) service->stopRoutine(coroutine);
}

void TimeCounter::Start(bool isPlay) {
  host = CoroutineHandler::Instance();
  coroutine = CoroutineHandler::StartStaticCoroutine(Behaviour());
  // Setting this after the launch still holds the first tick, since the routine stops at its first
  // wait-until before counting anything.
  isPlaying = isPlay;
}

void TimeCounter::Play() { isPlaying = true; }

void TimeCounter::Pause() { isPlaying = false; }

void TimeCounter::Stop() { CoroutineHandler::StopStaticCoroutine(coroutine); }

void TimeCounter::Plus(float plusSeconds) { seconds += plusSeconds; }

void TimeCounter::Speed(int m_speed) { speed = m_speed; }

engine::Routine TimeCounter::Behaviour() {
  incr = startFrom;
  bool firstTick = true;
  // The end is read again on each pass, so Plus can lengthen or shorten a running count.
  while (static_cast<float>(incr) < seconds) {
    // The first tick always waits for the routine point, so that a counter
    // started held counts nothing. Later, a counter still playing goes
    // straight on: a wait-until never ends at the moment of waiting, and
    // would add a frame to every second.
    if (firstTick || !isPlaying) co_await engine::waitUntil([this] { return isPlaying; });
    firstTick = false;
    const int32_t wait = 1 / (speed > 0 ? speed : 1);
    if (realTime)
      co_await engine::waitRealSeconds(wait);
    else
      co_await engine::waitSeconds(wait);
    ++incr;
  }
  invokeAction();
}

const std::string& TimeCounter::Output(Format format) {
  // `seconds` is part of the key because Plus changes the remaining time without moving `incr`.
  const Shown now{format, incr, seconds};
  if (shown_ == now) return resultString;
  shown_ = now;
  switch (format) {
    case Format::minsecs: {
      const int64_t n = static_cast<int64_t>(incr) + 1;
      resultString = minutesAndSeconds(n / 60, n % 60);
      break;
    }
    case Format::milisces:
      resultString = Padded(incr / 1000, 3);
      break;
    case Format::milesecesInverse: {
      // With 180 seconds and `incr` at 0, r is 179 and the text is "02 : 59".
      const float r = seconds - (static_cast<float>(incr) + 1);
      resultString = minutesAndSeconds(static_cast<int64_t>(r / 60),
                                       static_cast<int64_t>(std::fmod(r, 60.0f)));
      break;
    }
    case Format::secs:
    default:
      resultString = Padded(incr, 2);
      break;
  }
  return resultString;
}

}  // namespace Orvik
