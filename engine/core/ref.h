#pragma once
// Identity and non-owning references across object lifetimes.
//
// Every scene object and component is `Tracked`: it owns a slot in one table
// and a serial number that is never reused. A `Ref<T>` remembers slot and
// serial; once its target is gone the slot's serial differs and the reference
// reads as empty instead of dangling.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class Tracked {
 public:
  virtual ~Tracked();
  uint64_t serial() const { return serial_; }
  uint32_t slot() const { return slot_; }

  // Resolves a slot and serial to a live object, or nullptr. Inline: every
  // reference read in a frame comes through here.
  static Tracked* lookup(uint32_t slot, uint64_t serial);

 protected:
  Tracked();
  // A copy is a new identity; nothing of the original's identity is copied.
  Tracked(const Tracked&);
  Tracked& operator=(const Tracked&) { return *this; }

 private:
  uint32_t slot_;
  uint64_t serial_;
};

namespace detail {
struct TrackedSlot {
  Tracked* object = nullptr;
  uint64_t serial = 0;
};
// Constant-initialized, so it outlives every object made while the program
// runs; slot 0 is never handed out, so a default reference never resolves.
inline std::vector<TrackedSlot> trackedSlots;
}  // namespace detail

inline Tracked* Tracked::lookup(uint32_t slot, uint64_t serial) {
  const auto& table = detail::trackedSlots;
  if (slot >= table.size()) return nullptr;
  const detail::TrackedSlot& s = table[slot];
  return s.serial == serial ? s.object : nullptr;
}

class RefBase;

// While an object hierarchy is being copied, every reference copied along with
// its components is recorded, so that references pointing into the copied
// hierarchy can be redirected to the copies afterwards.
class RefCopyRecorder {
 public:
  RefCopyRecorder();
  ~RefCopyRecorder();
  RefCopyRecorder(const RefCopyRecorder&) = delete;
  RefCopyRecorder& operator=(const RefCopyRecorder&) = delete;

  static RefCopyRecorder* active();
  void record(RefBase* ref) { refs_.push_back(ref); }
  const std::vector<RefBase*>& refs() const { return refs_; }

 private:
  std::vector<RefBase*> refs_;
  RefCopyRecorder* previous_;
};

class RefBase {
 public:
  RefBase() = default;
  explicit RefBase(const Tracked* t) : slot_(t ? t->slot() : 0), serial_(t ? t->serial() : 0) {}
  RefBase(const RefBase& o) : slot_(o.slot_), serial_(o.serial_) {
    if (serial_ != 0)
      if (auto* rec = RefCopyRecorder::active()) rec->record(this);
  }
  RefBase& operator=(const RefBase& o) = default;

  Tracked* tracked() const { return serial_ ? Tracked::lookup(slot_, serial_) : nullptr; }
  uint64_t serial() const { return serial_; }
  void retarget(const Tracked* t) {
    slot_ = t ? t->slot() : 0;
    serial_ = t ? t->serial() : 0;
  }

 private:
  uint32_t slot_ = 0;
  uint64_t serial_ = 0;
};

class Transform;
Tracked* trackedOfTransform(const Transform* t);
Transform* transformOfTracked(Tracked* t);

template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : RefBase(toTracked(p)) {}
  template <class U>
  requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) Ref(const Ref<U>& o)
      : Ref(o.get()) {}

  T* get() const {
    Tracked* t = tracked();
    if (!t) return nullptr;
    if constexpr (std::is_same_v<std::remove_const_t<T>, Transform>)
      return transformOfTracked(t);
    else
      return static_cast<T*>(t);
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }

  Ref& operator=(T* p) {
    retarget(toTracked(p));
    return *this;
  }
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  static const Tracked* toTracked(T* p) {
    if (!p) return nullptr;
    if constexpr (std::is_same_v<std::remove_const_t<T>, Transform>)
      return trackedOfTransform(p);
    else
      return p;
  }
};

}  // namespace engine
