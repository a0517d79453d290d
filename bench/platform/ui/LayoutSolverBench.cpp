#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/LayoutSolver.h"
#include "platform/ui/View.h"

using namespace platform;

namespace {

QApplication& app() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QApplication a(argc, argv);
  return a;
}

// A bar of n buttons in one row, each with its width, height and centre, as
// the bottom bars and segmented controls build them.
void ButtonRow(benchmark::State& state) {
  app();
  const int n = int(state.range(0));
  View bar(Rect(0, 0, 40.0 * n, 30));
  View* previous = nullptr;
  for (int i = 0; i < n; ++i) {
    auto* button = bar.addSubview(std::make_unique<View>(Rect(0, 0, 20, 18)));
    button->setTranslatesAutoresizingMaskIntoConstraints(false);
    const ViewsDictionary views{{"button", button}, {"previousButton", previous}};
    const QVariantMap metrics{{"width", 20}, {"height", 18}, {"margin", 8}};
    bar.addConstraints(LayoutConstraint::constraintsWithVisualFormat(
        previous ? "H:[previousButton]-(margin)-[button(==width)]" : "H:|-(0)-[button(==width)]", 0, metrics, views));
    bar.addConstraints(LayoutConstraint::constraintsWithVisualFormat("V:[button(==height)]", 0, metrics, views));
    bar.addConstraint(
        LayoutConstraint::constraintWithItem(button, LayoutAttribute::CenterY, LayoutRelation::Equal, &bar,
                                             LayoutAttribute::CenterY, 1, 0));
    previous = button;
  }
  double width = 40.0 * n;
  for (auto _ : state) {
    // Alternate the size so that every pass moves the frames.
    width = width == 40.0 * n ? 41.0 * n : 40.0 * n;
    bar.setFrameSize({width, 30});
    solveSubviewConstraints(bar);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(ButtonRow)->Arg(3)->Arg(12)->Arg(48);

// Views pinned to all four edges with margins (the windows' content views).
void PinnedViews(benchmark::State& state) {
  app();
  const int n = int(state.range(0));
  View root(Rect(0, 0, 800, 600));
  for (int i = 0; i < n; ++i) {
    auto* v = root.addSubview(std::make_unique<View>());
    v->setTranslatesAutoresizingMaskIntoConstraints(false);
    const ViewsDictionary views{{"v", v}};
    const QVariantMap metrics{{"m", i}};
    root.addConstraints(LayoutConstraint::constraintsWithVisualFormat("H:|-(m)-[v]-(m)-|", 0, metrics, views));
    root.addConstraints(LayoutConstraint::constraintsWithVisualFormat("V:|-(m)-[v]-(m)-|", 0, metrics, views));
  }
  double width = 800;
  for (auto _ : state) {
    width = width == 800 ? 900 : 800;
    root.setFrameSize({width, 600});
    solveSubviewConstraints(root);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(PinnedViews)->Arg(4)->Arg(32);

}  // namespace
