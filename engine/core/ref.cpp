/*
 * Hands every Tracked object a table slot and a fresh serial, and keeps the stack of active copy
 * recorders; destruction frees the slot for reuse.
 */
#include "engine/core/ref.h"

namespace engine {

namespace {
std::vector<uint32_t>& freeSlots() {
  static std::vector<uint32_t> list;
  return list;
}
uint64_t g_nextSerial = 1;
RefCopyRecorder* g_recorder = nullptr;

void claim(Tracked* self, uint32_t& slot, uint64_t& serial) {
  auto& table = detail::trackedSlots;
  if (table.empty()) table.emplace_back();  // slot 0 stays unused
  auto& free = freeSlots();
  if (!free.empty()) {
    slot = free.back();
    free.pop_back();
  } else {
    slot = static_cast<uint32_t>(table.size());
    table.emplace_back();
  }
  serial = g_nextSerial++;
  table[slot] = {self, serial};
}
}  // namespace

Tracked::Tracked() { claim(this, slot_, serial_); }
Tracked::Tracked(const Tracked&) { claim(this, slot_, serial_); }
Tracked::~Tracked() {
  // Zeroing the entry makes old references miss at once; if slot 3 held serial 7 and is reused
  // with serial 9, a reference to 7 still finds nothing.
  detail::trackedSlots[slot_] = {};
  freeSlots().push_back(slot_);
}

RefCopyRecorder::RefCopyRecorder() : previous_(g_recorder) { g_recorder = this; }
RefCopyRecorder::~RefCopyRecorder() { g_recorder = previous_; }
RefCopyRecorder* RefCopyRecorder::active() { return g_recorder; }

}  // namespace engine
