#pragma once

#include <QString>
#include <vector>

#include "platform/store/Predicate.h"
#include "platform/store/SortDescriptor.h"

namespace platform {

// What to fetch: the entity, an optional predicate (null matches every
// object), sort descriptors, and a limit and offset (0: none).
class FetchRequest {
public:
  FetchRequest() = default;
  explicit FetchRequest(QString entityName) : entityName_(std::move(entityName)) {}

  const QString& entityName() const { return entityName_; }
  void setEntityName(const QString& name) { entityName_ = name; }

  const Predicate& predicate() const { return predicate_; }
  void setPredicate(Predicate predicate) { predicate_ = std::move(predicate); }

  const std::vector<SortDescriptor>& sortDescriptors() const { return sortDescriptors_; }
  void setSortDescriptors(std::vector<SortDescriptor> sorts) { sortDescriptors_ = std::move(sorts); }

  qint64 fetchLimit() const { return fetchLimit_; }
  void setFetchLimit(qint64 limit) { fetchLimit_ = limit < 0 ? 0 : limit; }
  qint64 fetchOffset() const { return fetchOffset_; }
  void setFetchOffset(qint64 offset) { fetchOffset_ = offset < 0 ? 0 : offset; }

private:
  QString entityName_;
  Predicate predicate_;
  std::vector<SortDescriptor> sortDescriptors_;
  qint64 fetchLimit_ = 0;
  qint64 fetchOffset_ = 0;
};

}  // namespace platform
