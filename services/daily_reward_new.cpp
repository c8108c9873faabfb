/*
 * Decides on the first frame whether to offer the daily reward, and pays it when the claim button
 * is pressed. The two steps are linked through the stored date: the first frame reads it, the
 * claim replaces it. Both take the time from now(), so a clock set by setClock governs the offer
 * and the stamp alike.
 */
#include "services/daily_reward_new.h"

#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/math/color.h"
#include "engine/store/key_value_store.h"
#include "engine/store/message_text.h"
#include "platform/notifications/local_notifications.h"
#include "services/button_click.h"

void DailyRewardNew::onFirstFrame() {
  DateTimeNow = now();
  engine::KeyValueStore& store = engine().store();
  // On the very first start the date is stored at once, so a restart on the same day offers
  // nothing.
  if (!store.hasKey(LastDateTimeStr)) {
    showPanel();
    scheduleReminder();
    store.setString(LastDateTimeStr, services::formatIsoDateTime(DateTimeNow));
    return;
  }
  const std::string stored = store.getString(LastDateTimeStr);
  if (auto last = services::parseStoredDateTime(stored, DateTimeNow)) {
    DateTimeLast = *last;
    if (!services::dailyRewardDue(DateTimeLast, DateTimeNow)) return;
  } else {
    engine::log::warning("DailyRewardNew: " + engine::quoteForMessage(stored) +
                             " under \"LastDateTime\" is not a date; the reward is offered.",
                         &object());
  }
  showPanel();
  engine::log::info("<color=green>GiveReward</color>");
}

void DailyRewardNew::DailyRewardClaim() {
  services::playClick();
  engine::KeyValueStore& store = engine().store();
  // Marked claimed and paid in one commit: a crash never keeps one without the other.
  engine::StoreTransaction claim(store);
  // The clock is read again instead of reusing DateTimeNow: a panel opened at 23:59 and claimed at
  // 00:01 is stamped with the new day.
  store.setString(LastDateTimeStr, services::formatIsoDateTime(now()));
  scheduleReminder();
  const int32_t cash = store.getInt(Orvik::SavedKeys::kTotalCash);
  // A full wallet stays full instead of wrapping to a debt.
  store.setInt(Orvik::SavedKeys::kTotalCash, Orvik::SavedKeys::SaturatingAdd(cash, kRewardCash));
}

services::LocalDateTime DailyRewardNew::now() const {
  return clock ? clock() : services::systemLocalNow();
}

void DailyRewardNew::scheduleReminder() {
  platform::LocalNotifications::instance().schedule(kReminderDelaySeconds, kReminderTitle,
                                                    kReminderText, engine::Color::white(),
                                                    platform::kBellIcon, false);
}

// Without a panel nothing opens, but the caller carries on.
void DailyRewardNew::showPanel() {
  if (engine::SceneObject* panel = DailyRewardPanel.get()) panel->setActive(true);
}
