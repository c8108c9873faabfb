#pragma once
// An ordered list of listeners that code adds and removes at run time.
//
// A call runs the listeners present when it began, in the order they were
// added: a listener that adds or removes listeners changes the next call, not
// this one. Copying an event copies its listeners (they are settings of the
// component that holds it).

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;
  using Id = uint64_t;

  // Returns an id for `remove`; empty listeners are kept and skipped.
  Id add(Listener listener) {
    Id id = ++lastId_;
    entries_.push_back({id, std::make_shared<const Listener>(std::move(listener))});
    return id;
  }
  bool remove(Id id) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->id == id) {
        entries_.erase(it);
        return true;
      }
    return false;
  }
  void removeAll() { entries_.clear(); }
  int count() const { return static_cast<int>(entries_.size()); }

  void invoke(Args... args) const {
    // Shared pointers make the snapshot cheap and keep a listener alive while
    // it runs even if it removes itself.
    const std::vector<Entry> snapshot = entries_;
    for (const Entry& entry : snapshot)
      if (*entry.listener) (*entry.listener)(args...);
  }

 private:
  struct Entry {
    Id id;
    std::shared_ptr<const Listener> listener;
  };
  std::vector<Entry> entries_;
  Id lastId_ = 0;
};

}  // namespace engine
