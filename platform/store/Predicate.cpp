#include "platform/store/Predicate.h"

#include <QChar>

#include "platform/store/ManagedObject.h"

namespace platform {

namespace {
std::shared_ptr<Predicate::Node> makeNode(Predicate::Kind kind) {
  auto n = std::make_shared<Predicate::Node>();
  n->kind = kind;
  return n;
}
}  // namespace

Predicate Predicate::comparison(const QString& keyPath, Operator op, const QVariant& value, int options) {
  auto n = makeNode(Kind::Comparison);
  n->keyPath = keyPath;
  n->op = op;
  n->value = value;
  n->options = options;
  return Predicate(std::move(n));
}

Predicate Predicate::in(const QString& keyPath, const QVariantList& values) {
  auto n = makeNode(Kind::Comparison);
  n->keyPath = keyPath;
  n->op = Operator::In;
  n->values = values;
  return Predicate(std::move(n));
}

Predicate Predicate::andPredicate(const std::vector<Predicate>& subpredicates) {
  auto n = makeNode(Kind::And);
  for (const auto& p : subpredicates) n->children.push_back(p.isNull() ? truePredicate().node_ : p.node_);
  return Predicate(std::move(n));
}

Predicate Predicate::orPredicate(const std::vector<Predicate>& subpredicates) {
  auto n = makeNode(Kind::Or);
  for (const auto& p : subpredicates) n->children.push_back(p.isNull() ? truePredicate().node_ : p.node_);
  return Predicate(std::move(n));
}

Predicate Predicate::notPredicate(const Predicate& predicate) {
  auto n = makeNode(Kind::Not);
  n->children.push_back(predicate.isNull() ? truePredicate().node_ : predicate.node_);
  return Predicate(std::move(n));
}

Predicate Predicate::truePredicate() { return Predicate(makeNode(Kind::True)); }
Predicate Predicate::falsePredicate() { return Predicate(makeNode(Kind::False)); }

Predicate Key::objectComparison(Predicate::Operator op, const std::shared_ptr<ManagedObject>& object) const {
  return cmp(op, object ? QVariant::fromValue(object->objectID()) : QVariant());
}

QString foldForSearch(const QString& text, bool caseInsensitive, bool diacriticInsensitive) {
  if (text.isEmpty()) return text;
  QString s = text;
  if (diacriticInsensitive) {
    const QString d = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(d.size());
    for (qsizetype i = 0; i < d.size(); ++i) {
      char32_t c = d.at(i).unicode();
      qsizetype len = 1;
      if (QChar::isHighSurrogate(c) && i + 1 < d.size() && d.at(i + 1).isLowSurrogate()) {
        c = QChar::surrogateToUcs4(d.at(i), d.at(i + 1));
        len = 2;
      }
      // The kana voicing marks are part of the letter, not an accent.
      const bool mark = QChar::category(c) == QChar::Mark_NonSpacing && c != 0x3099 && c != 0x309A;
      if (!mark) out.append(d.mid(i, len));
      i += len - 1;
    }
    s = out;
  }
  if (caseInsensitive) s = s.toCaseFolded();
  return s.normalized(QString::NormalizationForm_C);
}

}  // namespace platform
