/*
 * Binds a predicate tree to one entity as a Compiled tree, which can then be answered in two ways:
 * evaluate tests a row held in memory, while toSql and toSqlMany write an SQLite condition with
 * bound parameters. Literals are brought to their stored form during compile, so both paths read
 * the same prepared values, and the SQL guards NULL so that an absent value reads as it does in
 * evaluate. compileSorts and compareRows do the matching work for ordering. A Compiled tree points
 * at entity descriptions, which must outlive it, and its indexes hold only for the entity it was
 * compiled against.
 */
#include "platform/store/StoreQuery.h"

#include <QCollator>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <cstring>

#include "platform/core/PropertyList.h"
#include "platform/store/ManagedObjectID.h"

namespace platform::store_detail {

namespace {

bool isFloating(const QVariant& v) { return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float; }

// SQLite's order of storage classes: numbers, then text, then blobs.
int typeRank(const QVariant& v) {
  if (platform::isNumberVariant(v)) return 0;
  if (v.typeId() == QMetaType::QString) return 1;
  return 2;
}

// Code point order, which is the byte order of the UTF-8 text in the file.
int compareCodePoints(const QString& a, const QString& b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
    if (x == y) continue;
    // Units from 0xE000 up are code points below U+10000, yet they have higher unit values than
    // the surrogates that spell the larger code points, so the two blocks are swapped before
    // comparing. U+FF01 becomes 0xF701 and 0xD83D, the lead surrogate of U+1F600, becomes 0xF83D,
    // so U+FF01 sorts first, as it does in UTF-8.
    auto fix = [](char16_t u) -> int {
      if (u >= 0xE000) return u - 0x800;
      if (u >= 0xD800) return u + 0x2000;
      return u;
    };
    return fix(x) < fix(y) ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

// Each case yields one fixed variant type or an invalid variant, which is how a failed conversion
// turns into an absent value instead of a default such as 0.
QVariant normalize(AttributeType type, const QVariant& value) {
  if (value.isNull() || !value.isValid()) return {};
  bool ok = false;
  switch (type) {
    case AttributeType::Integer16:
    case AttributeType::Integer32:
    case AttributeType::Integer64: {
      // Fractions are cut towards zero: 2.9 gives 2 and -2.9 gives -2. The limit stays a little
      // below 2^63 (about 9.223e18) because casting a double outside the qint64 range is
      // undefined.
      if (isFloating(value)) {
        const double d = value.toDouble();
        if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18) return {};
        return QVariant(qint64(d));
      }
      // Unsigned values above the qint64 maximum become absent here rather than wrapping round to
      // a negative number.
      if (value.typeId() == QMetaType::ULongLong) {
        const qulonglong u = value.toULongLong();
        if (u > qulonglong(std::numeric_limits<qint64>::max())) return {};
        return QVariant(qint64(u));
      }
      const qint64 i = value.toLongLong(&ok);
      return ok ? QVariant(i) : QVariant();
    }
    case AttributeType::Double: {
      const double d = value.toDouble(&ok);
      // SQLite stores NaN as NULL; keep memory and file alike.
      return ok && !std::isnan(d) ? QVariant(d) : QVariant();
    }
    case AttributeType::Boolean:
      // Numbers are tested against zero as doubles, so 0.5 counts as true; going through an
      // integer first would make it false.
      if (platform::isNumberVariant(value)) return QVariant(value.toDouble() != 0);
      return value.canConvert<bool>() ? QVariant(value.toBool()) : QVariant();
    case AttributeType::String:
      // A QVariant holding a null QString is not itself null in Qt 6, so the check at the top lets
      // it through and it is caught here. An empty but non-null string stays a present value.
      if (value.typeId() == QMetaType::QString) return value.toString().isNull() ? QVariant() : value;
      if (value.canConvert<QString>()) return QVariant(value.toString());
      return {};
    case AttributeType::Binary:
      if (value.typeId() == QMetaType::QByteArray) return value.toByteArray().isNull() ? QVariant() : value;
      if (value.canConvert<QByteArray>()) return QVariant(value.toByteArray());
      return {};
  }
  return {};
}

QVariant normalizeRow(const QVariant& value) {
  if (value.isNull() || !value.isValid()) return {};
  // An object ID stands for its row number, and a null ID for no reference. Anything else must
  // convert to an integer or it becomes absent.
  if (value.canConvert<ManagedObjectID>() && value.typeId() == qMetaTypeId<ManagedObjectID>()) {
    const auto id = value.value<ManagedObjectID>();
    return id.isNull() ? QVariant() : QVariant(id.row());
  }
  bool ok = false;
  const qint64 row = value.toLongLong(&ok);
  return ok ? QVariant(row) : QVariant();
}

// Both sides must be present; compareNullable deals with absence first. The result is exactly -1,
// 0 or 1, and with different storage classes the class alone decides, so any number sorts before
// any text.
int compareValues(const QVariant& a, const QVariant& b, const QCollator* collator) {
  const int ra = typeRank(a), rb = typeRank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  if (ra == 0) {
    // Two integers are compared as qint64 because doubles lose exactness above 2^53:
    // 9007199254740992 and 9007199254740993 would come out equal. Only when one side is floating
    // are both widened to double. A NaN would compare equal to everything, which is why normalize
    // drops it.
    if (isFloating(a) || isFloating(b)) {
      const double x = a.toDouble(), y = b.toDouble();
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    const qint64 x = a.toLongLong(), y = b.toLongLong();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (ra == 1) {
    const QString x = a.toString(), y = b.toString();
    if (collator) {
      const int c = collator->compare(x, y);
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return compareCodePoints(x, y);
  }
  const QByteArray x = a.toByteArray(), y = b.toByteArray();
  // Only the shared length is compared here; if it matches, the shorter array sorts first.
  const int c = std::memcmp(x.constData(), y.constData(), size_t(std::min(x.size(), y.size())));
  if (c) return c < 0 ? -1 : 1;
  return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

int compareNullable(const QVariant& a, const QVariant& b, const QCollator* collator) {
  const bool na = a.isNull(), nb = b.isNull();
  if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
  return compareValues(a, b, collator);
}

namespace {

// Fills `out` recursively and stops at the first key path it cannot resolve, leaving `out` partly
// filled, so the tree may be used only after a true result.
bool compileNode(const Predicate::Node& n, const EntityDescription& entity, Compiled* out, QString* problem) {
  out->kind = n.kind;
  if (n.kind == Predicate::Kind::And || n.kind == Predicate::Kind::Or || n.kind == Predicate::Kind::Not) {
    for (const auto& child : n.children) {
      // The pointer to the new child stays valid during the recursion because the call adds only
      // to the child's own list, not to this one.
      out->children.emplace_back();
      if (!compileNode(*child, entity, &out->children.back(), problem)) return false;
    }
    return true;
  }
  if (n.kind != Predicate::Kind::Comparison) return true;

  auto fail = [&](const QString& text) {
    if (problem) *problem = entity.name() + ": " + text;
    return false;
  };
  // A key path takes one of three shapes. "name" sets only `property`, "owner" sets only
  // `relation`, and "owner.name" sets both, with `property` then an index into the destination
  // entity. The later functions tell the shapes apart by which index is negative. A single part is
  // tried as an attribute first, so an attribute wins over a relationship of the same name.
  const QStringList parts = n.keyPath.split(QLatin1Char('.'));
  if (parts.size() > 2 || parts.isEmpty()) return fail("unsupported key path " + n.keyPath);
  const EntityDescription* target = &entity;
  if (parts.size() == 2) {
    out->relation = entity.toOneIndex(parts[0]);
    if (out->relation < 0) return fail("no to-one relationship " + parts[0]);
    target = entity.destination(entity.toOneAt(out->relation));
    out->property = target ? target->attributeIndex(parts[1]) : -1;
    if (out->property < 0) return fail("no attribute " + n.keyPath);
  } else if ((out->property = entity.attributeIndex(parts[0])) < 0) {
    out->relation = entity.toOneIndex(parts[0]);
    if (out->relation < 0) return fail("no attribute or to-one relationship " + parts[0]);
    target = entity.destination(entity.toOneAt(out->relation));
  }
  out->target = target;
  out->op = n.op;
  out->options = n.options;

  const bool isRelation = out->property < 0;
  // A comparison with the relationship itself works on row numbers, hence the integer type and
  // normalizeRow.
  const AttributeType type = isRelation ? AttributeType::Integer64 : target->attributes()[size_t(out->property)].type;
  auto norm = [&](const QVariant& v) { return isRelation ? normalizeRow(v) : normalize(type, v); };

  if (n.op == Predicate::Operator::Contains) {
    if (isRelation || type != AttributeType::String) return fail("contains needs a string attribute: " + n.keyPath);
    const QString text = n.value.toString();
    const bool ci = n.options & Predicate::CaseInsensitive, di = n.options & Predicate::DiacriticInsensitive;
    // The search text is folded once here, and evaluate folds the row's text with the same two
    // flags. The folded column is usable only when both flags are set, since a search with just
    // one of them must still tell apart texts which that copy has merged.
    out->value = (ci || di) ? foldForSearch(text, ci, di) : text;
    out->searchableColumn = ci && di && target->attributes()[size_t(out->property)].searchable;
    return true;
  }
  if (n.op == Predicate::Operator::In) {
    for (const auto& v : n.values) {
      QVariant x = norm(v);
      // Dropping absent entries loses no match, because evaluate answers false for an absent left
      // side before it looks at the list.
      if (!x.isNull()) out->values.push_back(x);
    }
    return true;
  }
  out->value = norm(n.value);
  return true;
}

// Yields an absent value both when the reference is empty and when the destination row cannot be
// found, just as the LEFT JOIN in sqlNode gives NULL columns.
QVariant leftValue(const Compiled& c, const Row& row, const DestinationLookup& destination) {
  if (c.relation < 0) return row[size_t(c.property)];
  const QVariant& ref = row[size_t(c.relation)];
  if (c.property < 0 || ref.isNull()) return ref;
  const Row* dest = destination(c.target, ref.toLongLong());
  return dest ? (*dest)[size_t(c.property)] : QVariant();
}

}  // namespace

bool compile(const Predicate& predicate, const EntityDescription& entity, Compiled* out, QString* problem) {
  *out = Compiled();
  // With no predicate `out` keeps its default kind, True, and so matches every row.
  if (predicate.isNull()) return true;
  return compileNode(*predicate.node(), entity, out, problem);
}

// Appends to `relations` without clearing it and adds an index once. A comparison with the
// reference itself is left out, because its answer depends on the row alone and not on the
// destination.
void relationsUsed(const Compiled& c, std::vector<int>* relations) {
  if (c.kind == Predicate::Kind::Comparison && c.relation >= 0 && c.property >= 0) {
    if (std::find(relations->begin(), relations->end(), c.relation) == relations->end())
      relations->push_back(c.relation);
  }
  for (const auto& child : c.children) relationsUsed(child, relations);
}

// An And without children is true, an Or without children is false, and a Not reads its first
// child only. sqlNode writes the same constants for the empty cases.
bool evaluate(const Compiled& c, const Row& row, const DestinationLookup& destination) {
  switch (c.kind) {
    case Predicate::Kind::True:
      return true;
    case Predicate::Kind::False:
      return false;
    case Predicate::Kind::And:
      for (const auto& child : c.children)
        if (!evaluate(child, row, destination)) return false;
      return true;
    case Predicate::Kind::Or:
      for (const auto& child : c.children)
        if (evaluate(child, row, destination)) return true;
      return false;
    case Predicate::Kind::Not:
      return c.children.empty() ? false : !evaluate(c.children.front(), row, destination);
    case Predicate::Kind::Comparison:
      break;
  }
  const QVariant lhs = leftValue(c, row, destination);
  using Op = Predicate::Operator;
  switch (c.op) {
    case Op::EqualTo:
    case Op::NotEqualTo: {
      bool equal;
      // Absence counts as a value for equality: two absent sides are equal, and a present value
      // differs from an absent one, so NotEqualTo is true there.
      if (lhs.isNull() || c.value.isNull()) equal = lhs.isNull() && c.value.isNull();
      else equal = compareValues(lhs, c.value, nullptr) == 0;
      return c.op == Op::EqualTo ? equal : !equal;
    }
    case Op::LessThan:
    case Op::LessThanOrEqualTo:
    case Op::GreaterThan:
    case Op::GreaterThanOrEqualTo: {
      // An absent side has no place in the order, so all four ordering operators answer false,
      // even "<=" with both sides absent.
      if (lhs.isNull() || c.value.isNull()) return false;
      const int r = compareValues(lhs, c.value, nullptr);
      if (c.op == Op::LessThan) return r < 0;
      if (c.op == Op::LessThanOrEqualTo) return r <= 0;
      if (c.op == Op::GreaterThan) return r > 0;
      return r >= 0;
    }
    case Op::In:
      if (lhs.isNull()) return false;
      for (const auto& v : c.values)
        if (compareValues(lhs, v, nullptr) == 0) return true;
      return false;
    case Op::Contains: {
      // The needle is already folded by compile, so only the row's text is folded here. An empty
      // needle matches nothing, although QString::contains would find it in any text.
      const QString needle = c.value.toString();
      if (lhs.isNull() || needle.isEmpty()) return false;
      const bool ci = c.options & Predicate::CaseInsensitive, di = c.options & Predicate::DiacriticInsensitive;
      const QString hay = (ci || di) ? foldForSearch(lhs.toString(), ci, di) : lhs.toString();
      return hay.contains(needle);
    }
  }
  return false;
}

// Identifiers cannot be bound as parameters, so an embedded quote is doubled to stay inside the
// name: a"b becomes "a""b".
QString quoted(const QString& identifier) {
  QString s = identifier;
  s.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + s + QLatin1Char('"');
}

QString foldedColumn(const QString& attribute) { return QStringLiteral("Z_F_") + attribute; }

namespace {

// A search of the entity's own searchable columns (one contains[cd], or an
// OR of them with one text) answered by the store's search index as a list
// of rows.
bool indexedContains(const Compiled& c, SqlQuery* q, QString* out) {
  // When this returns false nothing has been added to `out` or `q->params`, so sqlNode can go on
  // to write the ordinary condition.
  if (!q->containsRows) return false;
  auto leaf = [](const Compiled& x) {
    return x.kind == Predicate::Kind::Comparison && x.op == Predicate::Operator::Contains && x.searchableColumn &&
           x.relation < 0 && x.property >= 0;
  };
  std::vector<int> attributes;
  QString text;
  if (c.kind == Predicate::Kind::Comparison) {
    if (!leaf(c)) return false;
    attributes.push_back(c.property);
    text = c.value.toString();
  } else {
    if (c.children.empty()) return false;
    text = c.children.front().value.toString();
    // One index lookup serves the whole Or only if all its children are searches for the same
    // folded text. If one differs, the Or is written out and its children get their own try at the
    // index.
    for (const auto& child : c.children) {
      if (!leaf(child) || child.value.toString() != text) return false;
      attributes.push_back(child.property);
    }
  }
  if (text.isEmpty()) return false;
  auto rows = q->containsRows(attributes, text);
  if (!rows) return false;
  // Up to 256 rows, or any number in an unordered query, go into one JSON parameter; 257 or more
  // in an ordered query are registered as a set and only its id is bound.
  if (q->ordered && q->addMemberSet && rows->size() > 256) {
    *out += QStringLiteral("(zk_member(?, t.\"Z_PK\"))");
    q->params.push_back(q->addMemberSet(std::move(*rows)));
    return true;
  }
  QJsonArray array;
  for (qint64 r : *rows) array.append(QJsonValue(r));
  *out += QStringLiteral("(t.\"Z_PK\" IN (SELECT value FROM json_each(?)))");
  q->params.push_back(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
  return true;
}

// Appends the condition for one node to `out`. Each "?" must be matched by a push to `q->params`
// in the same left-to-right order, so a branch that writes a constant must push nothing. `negated`
// becomes true below a Not and stays true for everything under it, nested Nots included.
void sqlNode(const Compiled& c, const EntityDescription& entity, bool negated, std::vector<bool>* joined,
             SqlQuery* q, QString* out) {
  switch (c.kind) {
    case Predicate::Kind::True:
      *out += QLatin1String("1");
      return;
    case Predicate::Kind::False:
      *out += QLatin1String("0");
      return;
    case Predicate::Kind::And:
    case Predicate::Kind::Or: {
      const bool isAnd = c.kind == Predicate::Kind::And;
      if (!isAnd && indexedContains(c, q, out)) return;
      // Empty parentheses would not be valid SQL, so an empty group is written as the constant
      // that evaluate returns for it.
      if (c.children.empty()) {
        *out += isAnd ? QLatin1String("1") : QLatin1String("0");
        return;
      }
      *out += QLatin1Char('(');
      for (size_t i = 0; i < c.children.size(); ++i) {
        if (i) *out += isAnd ? QLatin1String(" AND ") : QLatin1String(" OR ");
        sqlNode(c.children[i], entity, negated, joined, q, out);
      }
      *out += QLatin1Char(')');
      return;
    }
    case Predicate::Kind::Not:
      *out += QLatin1String("(NOT ");
      // NOT 1 is false, the answer evaluate gives for a Not without children.
      if (c.children.empty()) *out += QLatin1String("1");
      else sqlNode(c.children.front(), entity, true, joined, q, out);
      *out += QLatin1Char(')');
      return;
    case Predicate::Kind::Comparison:
      if (indexedContains(c, q, out)) return;
      break;
  }

  QString alias = QStringLiteral("t");
  QString column;
  // The alias is made from the relation index, so "owner.name" and "owner.age" with relation 3
  // share one join, j3, recorded in `joined`. A second join under that alias would make its
  // columns ambiguous. It is a LEFT JOIN so that rows without a destination remain and can satisfy
  // IS NULL or a negated test.
  if (c.relation >= 0 && c.property >= 0) {
    alias = QStringLiteral("j") + QString::number(c.relation);
    if (!(*joined)[size_t(c.relation)]) {
      (*joined)[size_t(c.relation)] = true;
      q->joins += QStringLiteral(" LEFT JOIN ") + quoted(c.target->name()) + QStringLiteral(" AS ") + alias +
                  QStringLiteral(" ON ") + alias + QStringLiteral(".\"Z_PK\" = t.") +
                  quoted(entity.storedPropertyName(c.relation));
    }
    column = alias + QLatin1Char('.') + quoted(c.target->attributes()[size_t(c.property)].name);
  } else if (c.relation >= 0) {
    column = alias + QLatin1Char('.') + quoted(entity.storedPropertyName(c.relation));
  } else {
    column = alias + QLatin1Char('.') + quoted(entity.attributes()[size_t(c.property)].name);
  }

  // Comparisons with an absent side are NULL in SQL; inside a NOT that must
  // still read as false, as it does in memory.
  auto put = [&](const QString& expr) {
    // For NOT (x < 5) with x NULL, the bare comparison gives NULL and NOT NULL is still NULL,
    // which drops the row; IFNULL makes it NOT 0, so the row is kept. Outside a NOT a WHERE clause
    // drops NULL and 0 alike, so the plain text is enough.
    if (negated) *out += QStringLiteral("IFNULL(") + expr + QStringLiteral(", 0)");
    else *out += expr;
  };
  using Op = Predicate::Operator;
  switch (c.op) {
    case Op::EqualTo:
      // "=" rather than IS for a value: it lets SQLite turn the join of a
      // key path into an inner join driven by the destination's index.
      if (c.value.isNull()) *out += QLatin1Char('(') + column + QStringLiteral(" IS NULL)");
      else put(QLatin1Char('(') + column + QStringLiteral(" = ?)"));
      // The IS NULL form has no placeholder, so a parameter pushed for it would shift all the
      // later ones.
      if (!c.value.isNull()) q->params.push_back(c.value);
      return;
    case Op::NotEqualTo:
      *out += QLatin1Char('(') + column + QStringLiteral(" IS NOT ?)");
      // IS NOT gives 0 or 1 even when a side is NULL, so it needs no IFNULL, and an absent value
      // can be bound as it is.
      q->params.push_back(c.value);
      return;
    case Op::LessThan:
    case Op::LessThanOrEqualTo:
    case Op::GreaterThan:
    case Op::GreaterThanOrEqualTo: {
      if (c.value.isNull()) {
        *out += QLatin1String("0");
        return;
      }
      const char* sym = c.op == Op::LessThan ? " < ?" : c.op == Op::LessThanOrEqualTo ? " <= ?"
                        : c.op == Op::GreaterThan ? " > ?" : " >= ?";
      put(QLatin1Char('(') + column + QLatin1String(sym) + QLatin1Char(')'));
      q->params.push_back(c.value);
      return;
    }
    case Op::In: {
      // The list travels as a single JSON parameter, so the statement text is the same for 2
      // values or 2000. Floating values are tested before the general number case, where 2.5 would
      // be turned into an integer.
      QJsonArray array;
      for (const auto& v : c.values) {
        if (v.typeId() == QMetaType::QString) array.append(v.toString());
        else if (isFloating(v)) array.append(v.toDouble());
        else if (platform::isNumberVariant(v)) array.append(QJsonValue(v.toLongLong()));
      }
      if (array.isEmpty()) {
        *out += QLatin1String("0");
        return;
      }
      put(QLatin1Char('(') + column + QStringLiteral(" IN (SELECT value FROM json_each(?)))"));
      q->params.push_back(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
      return;
    }
    case Op::Contains: {
      const QString needle = c.value.toString();
      if (needle.isEmpty()) {
        *out += QLatin1String("0");
        return;
      }
      // instr gives a position counted from 1, or 0 when nothing is found. It compares exactly,
      // which suffices here because the column and the needle are both folded.
      if (c.searchableColumn) {
        put(QStringLiteral("(instr(") + alias + QLatin1Char('.') +
             quoted(foldedColumn(c.target->attributes()[size_t(c.property)].name)) + QStringLiteral(", ?) > 0)"));
        q->params.push_back(needle);
      } else {
        put(QStringLiteral("zk_contains(") + column + QStringLiteral(", ?, ") + QString::number(c.options) +
             QLatin1Char(')'));
        q->params.push_back(needle);
      }
      return;
    }
  }
}

}  // namespace

// Replaces `q->where` but appends to `q->joins` and `q->params`. The record of joins made starts
// afresh on each call, so use a new SqlQuery each time, or the same alias could be joined twice.
void toSql(const Compiled& c, const EntityDescription& entity, SqlQuery* q) {
  std::vector<bool> joined(size_t(entity.storedPropertyCount()), false);
  QString where;
  sqlNode(c, entity, false, &joined, q, &where);
  q->where = where;
}

void toSqlMany(const std::vector<const Compiled*>& predicates, const EntityDescription& entity, SqlQuery* q,
               std::vector<QString>* conditions) {
  // One record of joins serves all the predicates, so a relationship used by several is joined
  // once. Parameters follow the order of `predicates`, and the condition texts must enter the
  // statement in that order too.
  std::vector<bool> joined(size_t(entity.storedPropertyCount()), false);
  for (const Compiled* c : predicates) {
    QString where;
    sqlNode(*c, entity, false, &joined, q, &where);
    conditions->push_back(where.isEmpty() ? QStringLiteral("1") : where);
  }
}

bool compileSorts(const std::vector<SortDescriptor>& sorts, const EntityDescription& entity,
                  std::vector<CompiledSort>* out, QString* problem) {
  out->clear();
  for (const auto& s : sorts) {
    // Keys are looked up among the entity's own attributes, not through relationships. On failure
    // `out` holds the sorts before the bad one.
    const int p = entity.attributeIndex(s.key());
    if (p < 0) {
      if (problem) *problem = entity.name() + ": cannot sort by " + s.key();
      return false;
    }
    out->push_back({p, s.ascending(),
                    s.comparison() == SortDescriptor::Comparison::Localized &&
                        entity.attributes()[size_t(p)].type == AttributeType::String});
  }
  return true;
}

int compareRows(const std::vector<CompiledSort>& sorts, const Row& a, qint64 rowA, const Row& b, qint64 rowB,
                const QCollator* collator) {
  // The first key that differs decides. Descending order flips the sign, which also puts absent
  // values last.
  for (const auto& s : sorts) {
    int c = compareNullable(a[size_t(s.property)], b[size_t(s.property)], s.localized ? collator : nullptr);
    if (c) return s.ascending ? c : -c;
  }
  // Distinct row numbers never compare equal, which keeps the order of tied rows stable between
  // runs. With a last key that is descending, tied rows 4 and 7 come out as 7, then 4; with no
  // sorts at all, row numbers ascend.
  const bool ascending = sorts.empty() || sorts.back().ascending;
  const int c = rowA < rowB ? -1 : (rowA > rowB ? 1 : 0);
  return ascending ? c : -c;
}

}  // namespace platform::store_detail
