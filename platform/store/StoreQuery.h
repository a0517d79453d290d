#pragma once

// Internal to the store: predicates compiled against an entity, value
// normalization and comparison, and the SQL text of a compiled predicate.

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

#include "platform/store/ManagedObjectModel.h"
#include "platform/store/Predicate.h"
#include "platform/store/SortDescriptor.h"

class QCollator;

namespace platform::store_detail {

using Row = std::vector<QVariant>;

// The value of a lazy attribute that is present in the file but not read yet.
struct UnloadedValue {
  bool operator==(const UnloadedValue&) const { return true; }
};

}  // namespace platform::store_detail

Q_DECLARE_METATYPE(platform::store_detail::UnloadedValue)

namespace platform::store_detail {

inline QVariant unloadedValue() { return QVariant::fromValue(UnloadedValue()); }
inline bool isUnloaded(const QVariant& v) { return v.typeId() == qMetaTypeId<UnloadedValue>(); }
// Keeps the values of `current` that `fresh` has not read.
inline void keepLoadedValues(Row& fresh, const Row& current) {
  for (size_t i = 0; i < fresh.size() && i < current.size(); ++i)
    if (isUnloaded(fresh[i]) && !isUnloaded(current[i])) fresh[i] = current[i];
}

// The stored form of a value for an attribute type; a value that cannot be
// converted (or a NaN) becomes absent.
QVariant normalize(AttributeType type, const QVariant& value);
// Row numbers of to-one relationships.
QVariant normalizeRow(const QVariant& value);

// Total order of two present values of one stored type: numbers
// numerically, strings by code point (or by the collator), bytes bytewise.
int compareValues(const QVariant& a, const QVariant& b, const QCollator* collator);
// Absent values first.
int compareNullable(const QVariant& a, const QVariant& b, const QCollator* collator);

struct Compiled {
  Predicate::Kind kind = Predicate::Kind::True;
  int relation = -1;  // stored index of the to-one the key path goes through
  const EntityDescription* target = nullptr;  // entity holding `property`
  int property = -1;  // stored index in target
  bool searchableColumn = false;  // contains[cd] can use the folded copy
  Predicate::Operator op = Predicate::Operator::EqualTo;
  QVariant value;
  QVariantList values;
  int options = 0;
  std::vector<Compiled> children;
};

bool compile(const Predicate& predicate, const EntityDescription& entity, Compiled* out, QString* problem);
// Whether the predicate reads through to-one relationships (their changes
// can change the result for rows that did not change themselves).
void relationsUsed(const Compiled& c, std::vector<int>* relations);

// The row's value for a leaf; `destination` answers a destination row, or
// null when it is missing or deleted.
using DestinationLookup = std::function<const Row*(const EntityDescription*, qint64 row)>;
bool evaluate(const Compiled& c, const Row& row, const DestinationLookup& destination);

struct SqlQuery {
  QString where;
  QString joins;
  std::vector<QVariant> params;
  // The rows of the queried entity whose folded copy of one of the given
  // attributes contains the (folded) text, ascending, from the store's search
  // index; none where it cannot answer.
  std::function<std::optional<std::vector<qint64>>(const std::vector<int>& attributes, const QString& text)>
      containsRows;
  // With `ordered` (the statement walks an index in the sort order), a large
  // match list is tested with zk_member(set, row) on the set this registers.
  bool ordered = false;
  std::function<qint64(std::vector<qint64> rows)> addMemberSet;
};
// Builds the WHERE text (alias "t" for the entity) with "?" for every value.
void toSql(const Compiled& c, const EntityDescription& entity, SqlQuery* q);
// One condition text per predicate over the same joins; the parameters of
// all, in order.
void toSqlMany(const std::vector<const Compiled*>& predicates, const EntityDescription& entity, SqlQuery* q,
               std::vector<QString>* conditions);

struct CompiledSort {
  int property = -1;
  bool ascending = true;
  bool localized = false;
};
bool compileSorts(const std::vector<SortDescriptor>& sorts, const EntityDescription& entity,
                  std::vector<CompiledSort>* out, QString* problem);
// Sort order of two rows, row numbers breaking ties in the last direction.
int compareRows(const std::vector<CompiledSort>& sorts, const Row& a, qint64 rowA, const Row& b, qint64 rowB,
                const QCollator* collator);

QString quoted(const QString& identifier);
QString foldedColumn(const QString& attribute);

}  // namespace platform::store_detail
