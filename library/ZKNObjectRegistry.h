#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/store/ManagedObject.h"

// One wrapper per stored object: the store holds one object per row and
// context, and this keeps one record class instance per object, so records
// compare by identity. Entries go when their wrapper goes.
template <class T>
class ZKNObjectRegistry {
public:
  template <class Make>
  static std::shared_ptr<T> wrapperFor(const std::shared_ptr<platform::ManagedObject>& object, Make make) {
    if (!object) return nullptr;
    std::lock_guard lock(mutex());
    auto& slot = map()[object.get()];
    if (auto existing = slot.lock()) return existing;
    auto made = make(object);
    slot = made;
    return made;
  }

  // From the wrapper's destructor.
  static void forget(const platform::ManagedObject* object) {
    std::lock_guard lock(mutex());
    auto it = map().find(object);
    if (it != map().end() && it->second.expired()) map().erase(it);
  }

private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::unordered_map<const platform::ManagedObject*, std::weak_ptr<T>>& map() {
    static std::unordered_map<const platform::ManagedObject*, std::weak_ptr<T>> m;
    return m;
  }
};
