#include "engine/core/ref.h"

namespace engine {

namespace {
struct Slot {
  Tracked* object = nullptr;
  uint64_t serial = 0;
};
// Slot 0 stays unused so that a default reference never resolves.
std::vector<Slot>& slots() {
  static std::vector<Slot> table(1);
  return table;
}
std::vector<uint32_t>& freeSlots() {
  static std::vector<uint32_t> list;
  return list;
}
uint64_t g_nextSerial = 1;
RefCopyRecorder* g_recorder = nullptr;

void claim(Tracked* self, uint32_t& slot, uint64_t& serial) {
  auto& table = slots();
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
  slots()[slot_] = {};
  freeSlots().push_back(slot_);
}

Tracked* Tracked::lookup(uint32_t slot, uint64_t serial) {
  const auto& table = slots();
  if (slot >= table.size()) return nullptr;
  const Slot& s = table[slot];
  return s.serial == serial ? s.object : nullptr;
}

RefCopyRecorder::RefCopyRecorder() : previous_(g_recorder) { g_recorder = this; }
RefCopyRecorder::~RefCopyRecorder() { g_recorder = previous_; }
RefCopyRecorder* RefCopyRecorder::active() { return g_recorder; }

}  // namespace engine
