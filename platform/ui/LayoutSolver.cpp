#include "platform/ui/LayoutSolver.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "platform/ui/View.h"

namespace platform {

// The constraints of one superview form a small linear program. Every
// constraint gets two error columns (below and above its target); the
// errors are minimised priority by priority, highest first, and each level's
// optimum is kept while the lower ones are minimised (a lexicographic
// simplex). Below all priorities every unknown is held at its current value,
// so that what the constraints leave open stays as it was.

namespace {

constexpr double kEps = 1e-9;
// A connected part with more rows than this is not a layout of ours; its views
// keep their frames.
constexpr size_t kMaxRows = 1500;
// Tableau cells touched in one solve; beyond this (about a tenth of a
// second) the part keeps its frames rather than hang the interface.
constexpr double kMaxWork = 1e8;
// Priority of holding an unknown at its current value.
constexpr double kStayPriority = 0.5;

struct Term {
  int var;
  double coef;
};

// A linear expression over the unknowns plus a constant.
struct Expr {
  std::vector<Term> terms;
  double constant = 0;
  void add(int var, double coef) {
    if (coef == 0) return;
    for (Term& t : terms) {
      if (t.var == var) {
        t.coef += coef;
        return;
      }
    }
    terms.push_back({var, coef});
  }
  void add(const Expr& e, double scale) {
    for (const Term& t : e.terms) add(t.var, t.coef * scale);
    constant += e.constant * scale;
  }
};

// Position and size of an item along both axes, vertical ones from the top
// edge. An unknown item has the four unknowns first..first+3 (left, top,
// width, height); a fixed one (the superview, a view that keeps its frame)
// has constants.
struct Item {
  bool unknown = false;
  int first = -1;
  double left = 0, top = 0, width = 0, height = 0;
};

Expr attributeExpr(const Item& it, LayoutAttribute a) {
  Expr e;
  auto part = [&](int offset, double value, double scale) {
    if (it.unknown) e.add(it.first + offset, scale);
    else e.constant += value * scale;
  };
  switch (a) {
    case LayoutAttribute::Left:
    case LayoutAttribute::Leading: part(0, it.left, 1); break;
    case LayoutAttribute::Right:
    case LayoutAttribute::Trailing:
      part(0, it.left, 1);
      part(2, it.width, 1);
      break;
    case LayoutAttribute::Width: part(2, it.width, 1); break;
    case LayoutAttribute::CenterX:
      part(0, it.left, 1);
      part(2, it.width, 0.5);
      break;
    case LayoutAttribute::Top:
    case LayoutAttribute::FirstBaseline: part(1, it.top, 1); break;
    case LayoutAttribute::Bottom:
    case LayoutAttribute::LastBaseline:
      part(1, it.top, 1);
      part(3, it.height, 1);
      break;
    case LayoutAttribute::Height: part(3, it.height, 1); break;
    case LayoutAttribute::CenterY:
      part(1, it.top, 1);
      part(3, it.height, 0.5);
      break;
    case LayoutAttribute::NotAnAttribute: break;
  }
  return e;
}

// expr REL 0 at a priority.
struct Row {
  Expr expr;
  LayoutRelation relation;
  double priority;
};

class Simplex {
public:
  // Columns: 2 per unknown (positive and negative part), then 2 per row
  // (error below, error above).
  Simplex(int unknowns, const std::vector<Row>& rows) : unknowns_(unknowns), rows_(rows) {
    m_ = rows.size();
    n_ = size_t(2 * unknowns) + 2 * m_;
    t_.assign(m_ * (n_ + 1), 0.0);
    basis_.resize(m_);
    for (size_t r = 0; r < m_; ++r) {
      const Row& row = rows[r];
      // sum(a x) + constant REL 0  ->  sum(a x) + lo - hi = -constant
      double rhs = -row.expr.constant;
      double sign = rhs < 0 ? -1 : 1;
      for (const Term& t : row.expr.terms) {
        at(r, size_t(2 * t.var)) += sign * t.coef;
        at(r, size_t(2 * t.var + 1)) -= sign * t.coef;
      }
      size_t lo = loColumn(r), hi = lo + 1;
      at(r, lo) = sign;
      at(r, hi) = -sign;
      rhsAt(r) = sign * rhs;
      basis_[r] = sign > 0 ? lo : hi;
    }
    banned_.assign(n_, false);
  }

  bool solve() {
    std::vector<double> priorities;
    for (const Row& row : rows_) priorities.push_back(row.priority);
    std::sort(priorities.begin(), priorities.end(), std::greater<>());
    priorities.erase(std::unique(priorities.begin(), priorities.end()), priorities.end());
    for (double p : priorities) {
      std::vector<double> cost(n_, 0.0);
      for (size_t r = 0; r < m_; ++r) {
        if (rows_[r].priority != p) continue;
        LayoutRelation rel = rows_[r].relation;
        // lo measures sum < target, hi sum > target.
        if (rel != LayoutRelation::LessThanOrEqual) cost[loColumn(r)] = 1;
        if (rel != LayoutRelation::GreaterThanOrEqual) cost[loColumn(r) + 1] = 1;
      }
      if (!minimise(cost)) return false;
    }
    return true;
  }

  double value(int unknown) const {
    double v = 0;
    for (size_t r = 0; r < m_; ++r) {
      if (basis_[r] == size_t(2 * unknown)) v += rhs(r);
      else if (basis_[r] == size_t(2 * unknown + 1)) v -= rhs(r);
    }
    return v;
  }

private:
  size_t loColumn(size_t r) const { return size_t(2 * unknowns_) + 2 * r; }
  double& at(size_t r, size_t c) { return t_[r * (n_ + 1) + c]; }
  double at(size_t r, size_t c) const { return t_[r * (n_ + 1) + c]; }
  double& rhsAt(size_t r) { return t_[r * (n_ + 1) + n_]; }
  double rhs(size_t r) const { return t_[r * (n_ + 1) + n_]; }

  std::vector<double> reducedCosts(const std::vector<double>& cost) const {
    std::vector<double> d = cost;
    for (size_t r = 0; r < m_; ++r) {
      double cb = cost[basis_[r]];
      if (cb == 0) continue;
      for (size_t c = 0; c < n_; ++c) d[c] -= cb * at(r, c);
    }
    return d;
  }

  bool minimise(const std::vector<double>& cost) {
    std::vector<bool> isBasic(n_, false);
    for (size_t b : basis_) isBasic[b] = true;
    for (int iter = 0;; ++iter) {
      work_ += double(m_) * double(n_ + 1);  // the reduced costs
      if (work_ > kMaxWork) return false;
      std::vector<double> d = reducedCosts(cost);
      // Dantzig's rule, then Bland's once it may be cycling.
      const bool bland = iter > 200;
      size_t enter = n_;
      double best = -kEps;
      for (size_t c = 0; c < n_; ++c) {
        if (isBasic[c] || banned_[c] || d[c] >= -kEps) continue;
        if (bland) {
          enter = c;
          break;
        }
        if (d[c] < best) best = d[c], enter = c;
      }
      if (enter == n_) {
        // Optimal: columns that would worsen this level stay out from now on.
        for (size_t c = 0; c < n_; ++c)
          if (!isBasic[c] && d[c] > kEps) banned_[c] = true;
        return true;
      }
      size_t leave = m_;
      double ratio = 0;
      for (size_t r = 0; r < m_; ++r) {
        double a = at(r, enter);
        if (a <= kEps) continue;
        double q = rhs(r) / a;
        if (leave == m_ || q < ratio - kEps || (q <= ratio + kEps && basis_[r] < basis_[leave])) {
          leave = r;
          ratio = q;
        }
      }
      // Unbounded cannot happen (costs are errors, bounded below by 0).
      if (leave == m_) return false;
      pivot(leave, enter);
      isBasic[basis_[leave]] = false;
      isBasic[enter] = true;
      basis_[leave] = enter;
    }
  }

  void pivot(size_t pr, size_t pc) {
    work_ += double(m_) * double(n_ + 1);
    double p = at(pr, pc);
    for (size_t c = 0; c <= n_; ++c) t_[pr * (n_ + 1) + c] /= p;
    for (size_t r = 0; r < m_; ++r) {
      if (r == pr) continue;
      double f = at(r, pc);
      if (std::fabs(f) < 1e-15) continue;
      for (size_t c = 0; c <= n_; ++c) t_[r * (n_ + 1) + c] -= f * t_[pr * (n_ + 1) + c];
      at(r, pc) = 0;
    }
  }

  int unknowns_;
  const std::vector<Row>& rows_;
  size_t m_ = 0, n_ = 0;
  std::vector<double> t_;
  std::vector<size_t> basis_;
  std::vector<bool> banned_;
  double work_ = 0;
};

// Unknowns that no row links are independent problems: the horizontal and
// the vertical layout of most views, and separate chains. Each connected
// part is solved on its own, which keeps the tableaux small. Every row
// holds a stay, so each unknown has a component and a value; a part that
// cannot be solved keeps its current values (the stays' targets).
std::vector<double> solveByComponents(int unknowns, const std::vector<Row>& rows) {
  std::vector<int> parent(static_cast<size_t>(unknowns));
  for (int i = 0; i < unknowns; ++i) parent[size_t(i)] = i;
  auto find = [&](int v) {
    while (parent[size_t(v)] != v) v = parent[size_t(v)] = parent[size_t(parent[size_t(v)])];
    return v;
  };
  for (const Row& r : rows)
    for (size_t k = 1; k < r.expr.terms.size(); ++k) {
      int a = find(r.expr.terms[0].var), b = find(r.expr.terms[k].var);
      if (a != b) parent[size_t(std::max(a, b))] = std::min(a, b);
    }

  std::vector<double> values(size_t(unknowns), 0.0);
  std::map<int, std::vector<size_t>> rowsOf;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    if (r.expr.terms.empty()) continue;  // no unknowns left: nothing to decide
    rowsOf[find(r.expr.terms[0].var)].push_back(i);
    // The stay rows (one term, equal, lowest priority) carry current values.
    if (r.expr.terms.size() == 1 && r.priority == kStayPriority && r.expr.terms[0].coef == 1)
      values[size_t(r.expr.terms[0].var)] = -r.expr.constant;
  }
  for (const auto& [root, indexes] : rowsOf) {
    (void)root;
    if (indexes.size() > kMaxRows) continue;
    std::unordered_map<int, int> local;
    std::vector<int> global;
    std::vector<Row> part;
    part.reserve(indexes.size());
    for (size_t i : indexes) {
      Row r = rows[i];
      for (Term& t : r.expr.terms) {
        auto [it, added] = local.try_emplace(t.var, int(global.size()));
        if (added) global.push_back(t.var);
        t.var = it->second;
      }
      part.push_back(std::move(r));
    }
    Simplex lp(int(global.size()), part);
    if (!lp.solve()) continue;
    for (size_t k = 0; k < global.size(); ++k) values[size_t(global[k])] = lp.value(int(k));
  }
  return values;
}

// Results close to a multiple of 1/1024 are taken as that multiple, so that
// the arithmetic's last bits do not show in frames.
double snapped(double v) {
  double s = std::round(v * 1024) / 1024;
  return std::fabs(s - v) < 1e-6 ? s + 0.0 : v;
}

bool finiteConstraint(const LayoutConstraint& c) {
  return std::isfinite(c.constant()) && std::isfinite(c.multiplier()) && std::isfinite(double(c.priority()));
}

}  // namespace

void solveSubviewConstraints(View& superview) {
  const std::vector<View*>& subviews = superview.subviews();
  const Rect b = superview.bounds();
  const bool flipped = superview.isFlipped();
  const double W = b.width(), H = b.height();

  std::unordered_map<const View*, Item> items;
  Item self;
  self.width = W;
  self.height = H;
  items[&superview] = self;
  std::vector<View*> unknownViews;
  int unknowns = 0;
  for (View* v : subviews) {
    Item it;
    Rect f = v->frame();
    it.left = f.origin.x - b.origin.x;
    it.top = flipped ? f.origin.y - b.origin.y : b.origin.y + H - (f.origin.y + f.size.height);
    it.width = f.size.width;
    it.height = f.size.height;
    if (!v->translatesAutoresizingMaskIntoConstraints()) {
      it.unknown = true;
      it.first = unknowns;
      unknowns += 4;
      unknownViews.push_back(v);
    }
    items[v] = it;
  }
  if (unknownViews.empty()) return;

  // The constraints among this view and its subviews, held by either or by
  // an ancestor (any common ancestor may hold a constraint).
  std::vector<const LayoutConstraint*> constraints;
  auto collect = [&](const View* holder) {
    for (const auto& c : holder->constraints()) {
      if (!c || std::find(constraints.begin(), constraints.end(), c.get()) != constraints.end()) continue;
      constraints.push_back(c.get());
    }
  };
  int depth = 0;
  for (const View* v = &superview; v && depth < 1000; v = v->superview(), ++depth) collect(v);
  for (View* v : subviews) collect(v);

  std::vector<Row> rows;
  for (const LayoutConstraint* c : constraints) {
    if (!c->isValid() || !finiteConstraint(*c) || c->priority() <= 0) continue;
    auto first = items.find(c->firstItem());
    if (first == items.end()) continue;
    const Item* second = nullptr;
    if (c->secondItem()) {
      auto s = items.find(c->secondItem());
      if (s == items.end()) continue;
      second = &s->second;
    }
    if (!first->second.unknown && !(second && second->unknown)) continue;
    // first REL multiplier * second + constant
    Row row{attributeExpr(first->second, c->firstAttribute()), c->relation(), double(c->priority())};
    if (second && c->secondAttribute() != LayoutAttribute::NotAnAttribute)
      row.expr.add(attributeExpr(*second, c->secondAttribute()), -c->multiplier());
    row.expr.constant -= c->constant();
    rows.push_back(std::move(row));
  }

  // Intrinsic content size: compression resistance keeps a view from
  // shrinking below it, hugging from growing beyond it.
  for (View* v : unknownViews) {
    const Item& it = items[v];
    Size intrinsic = v->intrinsicContentSize();
    const std::pair<double, LayoutConstraintOrientation> axes[] = {
        {intrinsic.width, LayoutConstraintOrientation::Horizontal},
        {intrinsic.height, LayoutConstraintOrientation::Vertical}};
    for (int axis = 0; axis < 2; ++axis) {
      double size = axes[axis].first;
      if (!(size >= 0) || !std::isfinite(size)) continue;
      Expr e;
      e.add(it.first + 2 + axis, 1);
      e.constant = -size;
      double compression = v->contentCompressionResistancePriorityForOrientation(axes[axis].second);
      double hugging = v->contentHuggingPriorityForOrientation(axes[axis].second);
      if (compression > 0) rows.push_back({e, LayoutRelation::GreaterThanOrEqual, compression});
      if (hugging > 0) rows.push_back({e, LayoutRelation::LessThanOrEqual, hugging});
    }
  }

  for (View* v : unknownViews) {
    const Item& it = items[v];
    const double current[4] = {it.left, it.top, it.width, it.height};
    for (int k = 0; k < 4; ++k) {
      Expr e;
      e.add(it.first + k, 1);
      e.constant = -current[k];
      rows.push_back({e, LayoutRelation::Equal, kStayPriority});
    }
  }
  std::vector<double> values = solveByComponents(unknowns, rows);

  for (View* v : unknownViews) {
    const Item& it = items[v];
    double left = snapped(values[size_t(it.first)]), top = snapped(values[size_t(it.first + 1)]);
    double width = snapped(values[size_t(it.first + 2)]), height = snapped(values[size_t(it.first + 3)]);
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(width) || !std::isfinite(height)) continue;
    double x = b.origin.x + left;
    double y = flipped ? b.origin.y + top : b.origin.y + H - top - height;
    v->setFrame({snapped(x), snapped(y), width, height});
  }
}

}  // namespace platform
