#pragma once
// A counter of whole seconds from a start value to an end value, run on the
// `CoroutineHandler` service: it can be held and resumed, runs its completion
// action once and renders itself as text.
//
//   TimeCounter timer([this] { OnTimeUp(); }, 180, 0, false);
//   timer.Start(false);  // held until Play()
//   text = timer.Output(TimeCounter::Format::milesecesInverse);

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "framework/coroutines.h"

namespace Orvik {

class TimeCounter : public CoroutineDelay {
 public:
  enum class Format : int32_t { minsecs = 0, milisces = 1, milesecesInverse = 2, secs = 3 };

  // Counts from `m_startFrom` to `m_startFrom` + `m_seconds`.
  TimeCounter(Action OnComplete, float m_seconds, int32_t m_startFrom, bool m_realTime);
  // The routine refers to this counter, so it must not outlive it.
  ~TimeCounter() override;
  TimeCounter(const TimeCounter&) = delete;
  TimeCounter& operator=(const TimeCounter&) = delete;

  // Starts counting on the service; held from the start unless `isPlay`.
  // A counter whose end is not above its start completes in here.
  void Start(bool isPlay);
  void Play();
  // Takes effect before the next tick; a tick already under way still counts.
  void Pause();
  // Ends the routine without the completion action.
  void Stop();
  // Moves the end value.
  void Plus(float plusSeconds);
  // Ticks every 1 / speed seconds in integer division: 1 s at speed 1, every
  // frame above 1. Speeds below 1 tick as speed 1 (once a second) rather than
  // dividing by zero or stalling.
  void Speed(int m_speed);

  // The seconds counted so far; Output changes only when this or `seconds` does.
  int32_t count() const { return incr; }
  // Valid until the next call; rebuilt only when the count or format moved.
  const std::string& Output(Format format);

  engine::Routine Behaviour() override;

 private:
  std::string resultString;
  // What resultString shows: the timer is read every frame and changes once
  // a second.
  struct Shown {
    Format format;
    int32_t incr;
    float seconds;
    bool operator==(const Shown&) const = default;
  };
  std::optional<Shown> shown_;
  engine::RoutineHandle coroutine;
  bool isPlaying = true;
  int32_t incr = 0;
  int32_t speed = 1;
  int32_t startFrom = 0;
  // Where the routine runs, so that the destructor stops it only there.
  engine::Ref<CoroutineHandler> host;
};

}  // namespace Orvik
