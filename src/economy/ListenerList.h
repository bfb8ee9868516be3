#pragma once
// A synchronous event whose listeners are components: each subscription holds a weak reference to
// its owner, so a listener that has been destroyed receives nothing, even when it never
// unsubscribed. Listeners are called in subscription order; a listener may subscribe or
// unsubscribe (itself or others) while the event is being raised. Raising allocates nothing.
#include <functional>
#include <vector>

#include "platform/object/Component.h"

namespace tb {

template <class... Args>
class ListenerList {
 public:
  using Callback = std::function<void(Args...)>;

  // Adds callback owned by owner. A second subscription of the same owner and key adds nothing
  // (key tells apart several callbacks of one owner; 0 when it has one).
  void Subscribe(Component& owner, Callback callback, int key = 0) {
    if (IsSubscribed(owner, key)) return;
    // While raising, new entries wait so the running callbacks never move.
    (depth_ > 0 ? added_ : entries_).push_back({Ref<Component>(owner), key, std::move(callback)});
  }
  bool IsSubscribed(const Component& owner, int key = 0) const {
    for (const auto* list : {&entries_, &added_})
      for (const Entry& e : *list)
        if (e.owner.get() == &owner && e.key == key) return true;
    return false;
  }
  void Unsubscribe(const Component& owner, int key = 0) {
    for (auto* list : {&entries_, &added_})
      for (Entry& e : *list)
        if (e.owner.get() == &owner && e.key == key) e.owner.Reset();
    holes_ = true;
    Compact();
  }
  // Removes every subscription of owner.
  void UnsubscribeAll(const Component& owner) {
    for (auto* list : {&entries_, &added_})
      for (Entry& e : *list)
        if (e.owner.get() == &owner) e.owner.Reset();
    holes_ = true;
    Compact();
  }

  void Raise(Args... args) {
    ++depth_;
    // Listeners subscribed during the call are not called this time.
    for (size_t i = 0; i < entries_.size(); ++i) {
      Component* owner = entries_[i].owner.get();
      if (!owner || owner->isDestroyed()) {
        holes_ = true;
        continue;
      }
      // Unsubscribing inside a callback only clears the owner, so the running function stays.
      entries_[i].callback(args...);
    }
    --depth_;
    Compact();
  }

  // Live subscriptions.
  size_t size() const {
    size_t n = 0;
    for (const auto* list : {&entries_, &added_})
      for (const Entry& e : *list)
        if (e.owner && !e.owner->isDestroyed()) ++n;
    return n;
  }

 private:
  struct Entry {
    Ref<Component> owner;
    int key = 0;
    Callback callback;
  };
  void Compact() {
    if (depth_ > 0) return;
    if (holes_) std::erase_if(entries_, [](const Entry& e) { return !e.owner; });
    holes_ = false;
    if (added_.empty()) return;
    for (Entry& e : added_)
      if (e.owner) entries_.push_back(std::move(e));
    added_.clear();
  }

  std::vector<Entry> entries_;
  std::vector<Entry> added_;
  int depth_ = 0;
  bool holes_ = false;
};

}  // namespace tb
