#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <concepts>
#include <memory>
#include <vector>

#include "platform/store/ManagedObjectID.h"

namespace platform {

class ManagedObject;

// A fetch predicate built from C++ objects. Comparisons take a key path (an
// attribute, a to-one relationship, or an attribute through a to-one
// relationship such as "folder.type") and constant values; the constants
// reach SQL only as bound parameters.
//
// Absent values: `== nil` matches an absent value, `!=` is true whenever `==`
// is false (so an absent value or a missing relationship is "not equal" to
// every constant), and an ordering comparison, IN or CONTAINS with an absent
// side is false.
class Predicate {
public:
  enum class Operator { EqualTo, NotEqualTo, LessThan, LessThanOrEqualTo, GreaterThan, GreaterThanOrEqualTo, In, Contains };
  enum Option { NoOptions = 0, CaseInsensitive = 1, DiacriticInsensitive = 2 };
  enum class Kind { True, False, Comparison, And, Or, Not };

  struct Node {
    Kind kind = Kind::True;
    QString keyPath;
    Operator op = Operator::EqualTo;
    QVariant value;     // a null QVariant is nil
    QVariantList values;  // for In
    int options = NoOptions;
    std::vector<std::shared_ptr<const Node>> children;
  };

  // The null predicate matches every object, as "no predicate" does.
  Predicate() = default;
  bool isNull() const { return !node_; }

  static Predicate comparison(const QString& keyPath, Operator op, const QVariant& value,
                              int options = NoOptions);
  static Predicate in(const QString& keyPath, const QVariantList& values);
  static Predicate andPredicate(const std::vector<Predicate>& subpredicates);
  static Predicate orPredicate(const std::vector<Predicate>& subpredicates);
  static Predicate notPredicate(const Predicate& predicate);
  static Predicate truePredicate();
  static Predicate falsePredicate();

  Predicate operator&&(const Predicate& other) const { return andPredicate({*this, other}); }
  Predicate operator||(const Predicate& other) const { return orPredicate({*this, other}); }
  Predicate operator!() const { return notPredicate(*this); }

  const std::shared_ptr<const Node>& node() const { return node_; }

private:
  explicit Predicate(std::shared_ptr<const Node> node) : node_(std::move(node)) {}
  std::shared_ptr<const Node> node_;
};

// Shorthand for comparisons: Key("folder.type") != 3 && Key("state") == 1.
class Key {
public:
  explicit Key(QString path) : path_(std::move(path)) {}

  Predicate operator==(const QVariant& v) const { return cmp(Predicate::Operator::EqualTo, v); }
  Predicate operator!=(const QVariant& v) const { return cmp(Predicate::Operator::NotEqualTo, v); }
  Predicate operator<(const QVariant& v) const { return cmp(Predicate::Operator::LessThan, v); }
  Predicate operator<=(const QVariant& v) const { return cmp(Predicate::Operator::LessThanOrEqualTo, v); }
  Predicate operator>(const QVariant& v) const { return cmp(Predicate::Operator::GreaterThan, v); }
  Predicate operator>=(const QVariant& v) const { return cmp(Predicate::Operator::GreaterThanOrEqualTo, v); }
  // A to-one relationship compared with an object (or none). Templates, so
  // that a literal 0 picks the value overloads above.
  template <class T>
    requires std::same_as<T, ManagedObject>
  Predicate operator==(const std::shared_ptr<T>& object) const {
    return objectComparison(Predicate::Operator::EqualTo, object);
  }
  template <class T>
    requires std::same_as<T, ManagedObject>
  Predicate operator!=(const std::shared_ptr<T>& object) const {
    return objectComparison(Predicate::Operator::NotEqualTo, object);
  }
  Predicate isNil() const { return cmp(Predicate::Operator::EqualTo, QVariant()); }
  Predicate isNotNil() const { return cmp(Predicate::Operator::NotEqualTo, QVariant()); }
  Predicate in(const QVariantList& values) const { return Predicate::in(path_, values); }
  // contains[cd]: substring, ignoring case and diacritics (kana voicing marks
  // are kept: "ガ" does not contain "カ").
  Predicate containsCD(const QString& text) const {
    return Predicate::comparison(path_, Predicate::Operator::Contains, text,
                                 Predicate::CaseInsensitive | Predicate::DiacriticInsensitive);
  }
  Predicate contains(const QString& text, int options = Predicate::NoOptions) const {
    return Predicate::comparison(path_, Predicate::Operator::Contains, text, options);
  }

private:
  Predicate objectComparison(Predicate::Operator op, const std::shared_ptr<ManagedObject>& object) const;
  Predicate cmp(Predicate::Operator op, const QVariant& v) const { return Predicate::comparison(path_, op, v); }
  QString path_;
};

// The folding behind contains: case folding and, with `diacritics`, removal
// of combining marks other than the kana voicing marks; the result is in
// composed form.
QString foldForSearch(const QString& text, bool caseInsensitive = true, bool diacriticInsensitive = true);

}  // namespace platform
