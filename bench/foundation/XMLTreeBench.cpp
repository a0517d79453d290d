// Reading and writing back reading-state XML: a usual state, many siblings
// (the count just under the document size bound) and nesting to the limit.
#include <benchmark/benchmark.h>

#include "foundation/ZKNXMLDocument.h"

namespace {

QString siblings(int count) {
  return QStringLiteral("<viewer>") + QStringLiteral("<a/>").repeated(count) + QStringLiteral("</viewer>");
}

void BM_ParseSiblings(benchmark::State& state) {
  const QString text = siblings(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ZKNXMLDocument doc(text);
    benchmark::DoNotOptimize(doc.childNodeAtIndex(0)->numberOfChildren());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseSiblings)->Arg(64000)->Arg(262000)->Unit(benchmark::kMillisecond);

void BM_WriteSiblings(benchmark::State& state) {
  const ZKNXMLDocument doc(siblings(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(doc.document().size());
}
BENCHMARK(BM_WriteSiblings)->Arg(262000)->Unit(benchmark::kMillisecond);

// 100,000 levels: the parse stops at the limit, the rest is only scanned.
void BM_ParseTooDeep(benchmark::State& state) {
  const QString text = QStringLiteral("<a>").repeated(100000) + QStringLiteral("</a>").repeated(100000);
  for (auto _ : state) {
    ZKNXMLDocument doc(text);
    benchmark::DoNotOptimize(doc.errorString().size());
  }
}
BENCHMARK(BM_ParseTooDeep)->Unit(benchmark::kMillisecond);

void BM_ParseReadingState(benchmark::State& state) {
  const QString text = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><viewer><bookmarks><bookmark><index>3</index></bookmark>"
      "</bookmarks><page>12</page><fontsize>2</fontsize><readfinish>true</readfinish><markers><marker><index>4"
      "</index><color>2</color><comment>note</comment></marker></markers></viewer>");
  for (auto _ : state) {
    ZKNXMLDocument doc(text);
    benchmark::DoNotOptimize(doc.numberOfChildren());
  }
}
BENCHMARK(BM_ParseReadingState);

}  // namespace
