#pragma once

#include <QMetaType>
#include <QtGlobal>
#include <functional>

namespace platform {

class EntityDescription;

// Names one row of one entity in every context of a store. The row number
// is drawn from the store's sequence when the object is inserted, so an ID
// never changes: it is valid in other contexts at once (they find the
// object once it has been saved into a context they read through) and stays
// the same after the object reaches the file.
class ManagedObjectID {
public:
  ManagedObjectID() = default;
  ManagedObjectID(const EntityDescription* entity, qint64 row) : entity_(entity), row_(row) {}

  bool isNull() const { return !entity_; }
  const EntityDescription* entity() const { return entity_; }
  qint64 row() const { return row_; }

  bool operator==(const ManagedObjectID& o) const { return entity_ == o.entity_ && row_ == o.row_; }
  bool operator!=(const ManagedObjectID& o) const { return !(*this == o); }

private:
  const EntityDescription* entity_ = nullptr;
  qint64 row_ = 0;
};

}  // namespace platform

template <>
struct std::hash<platform::ManagedObjectID> {
  size_t operator()(const platform::ManagedObjectID& id) const noexcept {
    return std::hash<const void*>()(id.entity()) ^ (std::hash<qint64>()(id.row()) * 31u);
  }
};

Q_DECLARE_METATYPE(platform::ManagedObjectID)
