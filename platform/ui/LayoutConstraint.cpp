#include "platform/ui/LayoutConstraint.h"

#include "platform/ui/View.h"

#include <QRegularExpression>
#include <cmath>

namespace platform {

LayoutConstraint::LayoutConstraint(View* firstItem, LayoutAttribute firstAttribute, LayoutRelation relation,
                                   View* secondItem, LayoutAttribute secondAttribute, double multiplier,
                                   double constant)
    : first_(firstItem), firstAttr_(firstAttribute), relation_(relation), second_(secondItem),
      secondAttr_(secondAttribute), multiplier_(multiplier), constant_(constant), hasSecond_(secondItem != nullptr) {}

std::shared_ptr<LayoutConstraint> LayoutConstraint::constraintWithItem(View* view1, LayoutAttribute attr1,
                                                                       LayoutRelation relation, View* view2,
                                                                       LayoutAttribute attr2, double multiplier,
                                                                       double constant) {
  return std::make_shared<LayoutConstraint>(view1, attr1, relation, view2, attr2, multiplier, constant);
}

// --- visual format ---------------------------------------------------------------------

namespace {

// Standard spacing of "-" between siblings and to the superview's edge.
constexpr double kSiblingSpacing = 8;
constexpr double kSuperviewSpacing = 20;
// Deeper nesting or longer formats are not layout code of ours.
constexpr qsizetype kMaxFormatLength = 4096;

struct Predicate {
  LayoutRelation relation = LayoutRelation::Equal;
  View* view = nullptr;  // set when the object is a view
  double constant = 0;
  LayoutPriority priority = LayoutPriorityRequired;
};

struct ViewTerm {
  View* view = nullptr;
  std::vector<Predicate> size;
};

// What lies between two views or a view and an edge: no predicates means
// flush (0); `standard` means "-" alone.
struct Connection {
  bool present = false;
  bool standard = false;
  std::vector<Predicate> spacing;
};

class FormatParser {
public:
  FormatParser(const QString& format, const QVariantMap& metrics, const ViewsDictionary& views)
      : s_(format), metrics_(metrics), views_(views) {}

  bool parse() {
    if (s_.size() > kMaxFormatLength) return fail(QStringLiteral("format too long"));
    if (lookingAt(QStringLiteral("H:"))) pos_ += 2;
    else if (lookingAt(QStringLiteral("V:"))) {
      vertical_ = true;
      pos_ += 2;
    }
    if (peek() == QLatin1Char('|')) {
      ++pos_;
      leadingEdge_ = true;
      if (!parseConnection(leading_)) return false;
      if (!leading_.present) leading_.present = true;  // "|[a]" is flush
    }
    for (;;) {
      if (peek() != QLatin1Char('[')) return fail(QStringLiteral("expected a view"));
      ViewTerm term;
      if (!parseView(term)) return false;
      views.push_back(std::move(term));
      Connection c;
      if (!parseConnection(c)) return false;
      if (peek() == QLatin1Char('[')) {
        connections.push_back(std::move(c));
        continue;
      }
      if (peek() == QLatin1Char('|')) {
        ++pos_;
        trailingEdge_ = true;
        trailing_ = std::move(c);
        trailing_.present = true;
      } else if (c.present) {
        return fail(QStringLiteral("a connection must lead to a view or an edge"));
      }
      break;
    }
    if (pos_ != s_.size()) return fail(QStringLiteral("unexpected text at the end"));
    return true;
  }

  QString error;
  bool vertical_ = false;
  bool leadingEdge_ = false, trailingEdge_ = false;
  Connection leading_, trailing_;
  std::vector<ViewTerm> views;
  std::vector<Connection> connections;  // between views[i] and views[i + 1]

private:
  bool fail(const QString& what) {
    if (error.isEmpty()) error = what + QStringLiteral(" at ") + QString::number(pos_);
    return false;
  }
  QChar peek() const { return pos_ < s_.size() ? s_[pos_] : QChar(); }
  bool lookingAt(const QString& t) const { return s_.mid(pos_, t.size()) == t; }
  static bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
  static bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

  QString parseName() {
    qsizetype start = pos_;
    if (!isNameStart(peek())) return {};
    while (isNameChar(peek())) ++pos_;
    return s_.mid(start, pos_ - start);
  }

  bool parseNumber(double& out) {
    qsizetype start = pos_;
    if (peek() == QLatin1Char('-') || peek() == QLatin1Char('+')) ++pos_;
    bool digits = false;
    while (peek().isDigit()) ++pos_, digits = true;
    if (peek() == QLatin1Char('.')) {
      ++pos_;
      while (peek().isDigit()) ++pos_, digits = true;
    }
    if (!digits) {
      pos_ = start;
      return false;
    }
    bool ok = false;
    out = s_.mid(start, pos_ - start).toDouble(&ok);
    return ok && std::isfinite(out);
  }

  bool metric(const QString& name, double& out) {
    auto it = metrics_.constFind(name);
    if (it == metrics_.constEnd()) return false;
    bool ok = false;
    out = it->toDouble(&ok);
    return ok && std::isfinite(out);
  }

  // constant: number | metricName; with `allowView`, also a view name.
  bool parseObject(Predicate& p, bool allowView) {
    if (parseNumber(p.constant)) return true;
    QString name = parseName();
    if (name.isEmpty()) return fail(QStringLiteral("expected a number or a name"));
    if (metric(name, p.constant)) return true;
    if (allowView) {
      auto it = views_.constFind(name);
      if (it != views_.constEnd() && *it) {
        p.view = *it;
        return true;
      }
    }
    return fail(QStringLiteral("unknown name \"") + name + QStringLiteral("\""));
  }

  bool parsePredicate(Predicate& p, bool allowView) {
    if (lookingAt(QStringLiteral("=="))) p.relation = LayoutRelation::Equal, pos_ += 2;
    else if (lookingAt(QStringLiteral(">="))) p.relation = LayoutRelation::GreaterThanOrEqual, pos_ += 2;
    else if (lookingAt(QStringLiteral("<="))) p.relation = LayoutRelation::LessThanOrEqual, pos_ += 2;
    if (!parseObject(p, allowView)) return false;
    if (peek() == QLatin1Char('@')) {
      ++pos_;
      double prio = 0;
      if (!parseNumber(prio)) {
        QString name = parseName();
        if (name.isEmpty() || !metric(name, prio)) return fail(QStringLiteral("bad priority"));
      }
      if (!(prio >= 1 && prio <= LayoutPriorityRequired)) return fail(QStringLiteral("priority out of range"));
      p.priority = LayoutPriority(prio);
    }
    return true;
  }

  bool parsePredicateList(std::vector<Predicate>& out, bool allowView) {
    // Called at "(".
    ++pos_;
    for (;;) {
      Predicate p;
      if (!parsePredicate(p, allowView)) return false;
      out.push_back(p);
      if (peek() == QLatin1Char(',')) {
        ++pos_;
        continue;
      }
      if (peek() != QLatin1Char(')')) return fail(QStringLiteral("expected \")\""));
      ++pos_;
      return true;
    }
  }

  bool parseView(ViewTerm& term) {
    ++pos_;  // "["
    QString name = parseName();
    if (name.isEmpty()) return fail(QStringLiteral("expected a view name"));
    auto it = views_.constFind(name);
    if (it == views_.constEnd() || !*it) return fail(QStringLiteral("unknown view \"") + name + QStringLiteral("\""));
    term.view = *it;
    if (peek() == QLatin1Char('(')) {
      if (!parsePredicateList(term.size, true)) return false;
    }
    if (peek() != QLatin1Char(']')) return fail(QStringLiteral("expected \"]\""));
    ++pos_;
    return true;
  }

  // e | "-" | "-" simplePredicate "-" | "-" "(" list ")" "-"
  bool parseConnection(Connection& c) {
    if (peek() != QLatin1Char('-')) return true;
    ++pos_;
    c.present = true;
    if (peek() == QLatin1Char('[') || peek() == QLatin1Char('|')) {
      c.standard = true;
      return true;
    }
    if (peek() == QLatin1Char('(')) {
      if (!parsePredicateList(c.spacing, false)) return false;
    } else {
      Predicate p;
      if (!parseObject(p, false)) return false;
      c.spacing.push_back(p);
    }
    if (peek() != QLatin1Char('-')) return fail(QStringLiteral("expected \"-\" after the spacing"));
    ++pos_;
    return true;
  }

  const QString& s_;
  const QVariantMap& metrics_;
  const ViewsDictionary& views_;
  qsizetype pos_ = 0;
};

std::shared_ptr<LayoutConstraint> make(View* a, LayoutAttribute aa, LayoutRelation r, View* b, LayoutAttribute ba,
                                       double constant, LayoutPriority priority) {
  auto c = std::make_shared<LayoutConstraint>(a, aa, r, b, ba, 1.0, constant);
  if (priority != LayoutPriorityRequired) c->setPriority(priority);
  return c;
}

// Constraints of one connection: `after`.leading REL `before`.trailing + gap.
// A null view stands for the superview's edge.
void addSpacing(LayoutConstraintList& out, const Connection& c, View* before, LayoutAttribute beforeAttr, View* after,
                LayoutAttribute afterAttr, bool toEdge) {
  std::vector<Predicate> spacing = c.spacing;
  if (spacing.empty()) {
    Predicate p;
    p.constant = c.standard ? (toEdge ? kSuperviewSpacing : kSiblingSpacing) : 0;
    spacing.push_back(p);
  }
  for (const Predicate& p : spacing) out.push_back(make(after, afterAttr, p.relation, before, beforeAttr, p.constant, p.priority));
}

}  // namespace

LayoutConstraintList LayoutConstraint::constraintsWithVisualFormat(const QString& format, uint64_t options,
                                                                   const QVariantMap& metrics,
                                                                   const ViewsDictionary& views, QString* error) {
  QString spaceless = format;
  spaceless.remove(QRegularExpression(QStringLiteral("\\s")));
  FormatParser parser(spaceless, metrics, views);
  auto failed = [&](const QString& what) {
    if (error) *error = what;
    return LayoutConstraintList{};
  };
  if (!parser.parse()) return failed(parser.error);

  const bool v = parser.vertical_;
  const LayoutAttribute lead = v ? LayoutAttribute::Top : LayoutAttribute::Leading;
  const LayoutAttribute trail = v ? LayoutAttribute::Bottom : LayoutAttribute::Trailing;
  const LayoutAttribute extent = v ? LayoutAttribute::Height : LayoutAttribute::Width;

  // Alignment options must run across the chain's direction.
  using namespace LayoutFormatOption;
  const uint64_t horizontalAlign = AlignAllLeft | AlignAllRight | AlignAllLeading | AlignAllTrailing | AlignAllCenterX;
  const uint64_t verticalAlign = AlignAllTop | AlignAllBottom | AlignAllCenterY;
  const uint64_t align = options & (horizontalAlign | verticalAlign);
  if (align && (v ? (align & verticalAlign) : (align & horizontalAlign)))
    return failed(QStringLiteral("alignment options must be across the format's direction"));
  std::vector<LayoutAttribute> alignAttrs;
  const std::pair<uint64_t, LayoutAttribute> alignTable[] = {
      {AlignAllLeft, LayoutAttribute::Left},         {AlignAllRight, LayoutAttribute::Right},
      {AlignAllTop, LayoutAttribute::Top},           {AlignAllBottom, LayoutAttribute::Bottom},
      {AlignAllLeading, LayoutAttribute::Leading},   {AlignAllTrailing, LayoutAttribute::Trailing},
      {AlignAllCenterX, LayoutAttribute::CenterX},   {AlignAllCenterY, LayoutAttribute::CenterY}};
  for (const auto& [bit, attr] : alignTable)
    if (align & bit) alignAttrs.push_back(attr);

  const auto& terms = parser.views;
  View* const firstView = terms.front().view;
  View* const lastView = terms.back().view;
  if ((parser.leadingEdge_ && !firstView->superview()) || (parser.trailingEdge_ && !lastView->superview()))
    return failed(QStringLiteral("a view next to \"|\" has no superview"));

  LayoutConstraintList out;
  if (parser.leadingEdge_)
    addSpacing(out, parser.leading_, firstView->superview(), lead, firstView, lead, true);
  for (size_t i = 0; i < terms.size(); ++i) {
    const ViewTerm& t = terms[i];
    for (const Predicate& p : t.size) {
      if (p.view) out.push_back(make(t.view, extent, p.relation, p.view, extent, 0, p.priority));
      else out.push_back(make(t.view, extent, p.relation, nullptr, LayoutAttribute::NotAnAttribute, p.constant, p.priority));
    }
    if (i + 1 < terms.size()) {
      addSpacing(out, parser.connections[i], t.view, trail, terms[i + 1].view, lead, false);
      for (LayoutAttribute a : alignAttrs)
        out.push_back(make(t.view, a, LayoutRelation::Equal, terms[i + 1].view, a, 0, LayoutPriorityRequired));
    }
  }
  if (parser.trailingEdge_) {
    // superview.trailing REL last.trailing + gap, as the platform writes it.
    std::vector<Predicate> spacing = parser.trailing_.spacing;
    if (spacing.empty()) {
      Predicate p;
      p.constant = parser.trailing_.standard ? kSuperviewSpacing : 0;
      spacing.push_back(p);
    }
    for (const Predicate& p : spacing)
      out.push_back(make(lastView->superview(), trail, p.relation, lastView, trail, p.constant, p.priority));
  }
  if (error) error->clear();
  return out;
}

void LayoutConstraint::setConstant(double c) {
  constant_ = c;
  touch();
}

void LayoutConstraint::setPriority(LayoutPriority p) {
  priority_ = p;
  touch();
}

bool LayoutConstraint::isValid() const { return first_ && (!hasSecond_ || second_); }

// The items are placed by their superview's layout (the items' own layout
// places their subviews, which may hang on them too).
void LayoutConstraint::touch() {
  for (View* v : {first_.data(), second_.data()}) {
    if (!v) continue;
    v->setNeedsLayout();
    if (View* s = v->superview()) s->setNeedsLayout();
  }
}

}  // namespace platform
