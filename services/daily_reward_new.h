#pragma once
// Once per calendar day, 100 cash: on its first frame the component shows the
// reward panel when the local date is later than that of the last claim (or
// of the very first start); the claim pays and schedules a reminder for one
// day later.
//
// "LastDateTime" holds ISO 8601 local time. Older locale-dependent texts are
// still read; a text that cannot be read counts as a new day, and the next
// claim rewrites it.

#include <string_view>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "framework/saved_keys.h"
#include "services/local_date_time.h"

class DailyRewardNew : public engine::Component {
 public:
  static constexpr int kRewardCash = 100;
  static constexpr double kReminderDelaySeconds = 24 * 60 * 60;
  static constexpr std::string_view kReminderTitle = "YOUR DAILY REWARD IS READY";
  static constexpr std::string_view kReminderText = "CLICK HERE TO CLAIM!";

  DailyRewardNew() = default;
  DailyRewardNew(const DailyRewardNew& other)
      : engine::Component(other), DailyRewardPanel(other.DailyRewardPanel), clock(other.clock) {}

  // The reward panel with its claim button.
  engine::Ref<engine::SceneObject> DailyRewardPanel;

  // The claim button's action. Pays on every call; closing the panel is the
  // scene's business.
  void DailyRewardClaim();

  // Where "now" comes from; the device's local clock unless set.
  void setClock(services::LocalClock localClock) { clock = std::move(localClock); }

 protected:
  void onFirstFrame() override;

 private:
  services::LocalDateTime now() const;
  static void scheduleReminder();
  void showPanel();

  services::LocalDateTime DateTimeLast{};
  services::LocalDateTime DateTimeNow{};
  static constexpr std::string_view LastDateTimeStr = Orvik::SavedKeys::kLastDateTime;

  services::LocalClock clock;
};
