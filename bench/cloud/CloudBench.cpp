// Reading the trunk room's listings: paging lines into records, one reply of
// 1,000 lines, and filing 10,000 books into a folder in pages of 800. The
// paging lines are also written to $TMPDIR/zk-cloud-bench-paging.txt so
// that awk -F'\t' can be timed on the same bytes.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStringList>
#include <cstdlib>
#include <fstream>
#include <string>

#include "cloud/connection/ZKNTrunkReply.h"
#include "cloud/trunkroom/ZKNTrunkBookImpl.h"
#include "cloud/trunkroom/ZKNTrunkFolderImpl.h"
#include "tools/trunkserver/TrunkReplies.h"

namespace {

// QCoreApplication keeps references to argc and argv, so they are static like the application
// itself. A second call does nothing, which lets each benchmark call it first whatever filter is
// in force.
void ensureApp() {
  static int argc = 1;
  static char name[] = "bench_cloud";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
}

// The list is built on the first call and kept while `n` stays the same; the callers here all pass
// 100,000, so the lines and the file are made once per process. Another `n` would refill the same
// list, changing what earlier returned references show. The file's lines end in CR LF, the list's
// have no ending.
const QStringList& pagingLines(int n) {
  static QStringList lines;
  if (lines.size() != n) {
    lines.clear();
    std::string file;
    for (int i = 0; i < n; ++i) {
      const std::string line = trunkserver::pagingLine(trunkserver::sampleBook(i, 12));
      lines << QString::fromStdString(line);
      file += line + "\r\n";
    }
    // An empty TMPDIR counts like a missing one and falls back to /tmp.
    const char* tmp = std::getenv("TMPDIR");
    std::ofstream(std::string(tmp && *tmp ? tmp : "/tmp") + "/zk-cloud-bench-paging.txt", std::ios::binary)
        << file;
  }
  return lines;
}

void BM_ParsePagingLines(benchmark::State& state) {
  ensureApp();
  const QStringList& lines = pagingLines(100000);
  for (auto _ : state) {
    size_t made = 0;
    // The comparison adds 1 for each record made and 0 for a null, so `made` equals the number of
    // lines only if none was refused.
    for (const QString& line : lines) made += ZKNTrunkBookImpl::fromPagingString(line) != nullptr;
    if (made != static_cast<size_t>(lines.size())) state.SkipWithError("a line was refused");
  }
  state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(BM_ParsePagingLines)->Unit(benchmark::kMillisecond);

void BM_ParseReplyOf1000Lines(benchmark::State& state) {
  ensureApp();
  std::vector<std::string> records;
  for (int i = 0; i < 1000; ++i) records.push_back(trunkserver::pagingLine(trunkserver::sampleBook(i, 12)));
  // The reply is built once outside the loop, so parsing alone is timed. The records are read from
  // index 3 of the parsed values, behind the reply's leading ones.
  const QByteArray body = QByteArray::fromStdString(trunkserver::pagingListReply("1", "", records));
  for (auto _ : state) {
    const ZKNTrunkReply reply = ZKNTrunkReply::parse(body, false);
    size_t made = 0;
    for (qsizetype i = 3; i < reply.values.size(); ++i)
      made += ZKNTrunkBookImpl::fromPagingString(reply.values[i]) != nullptr;
    benchmark::DoNotOptimize(made);
  }
  state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_ParseReplyOf1000Lines)->Unit(benchmark::kMicrosecond);

void BM_AddBooks10000InPagesOf800(benchmark::State& state) {
  ensureApp();
  const bool stacking = state.range(0) != 0;
  const QStringList& lines = pagingLines(100000);
  ZKNTrunkFolderImpl::Books books;
  // The records are parsed ahead of the loop, so the timing covers filing them and not reading
  // them.
  for (int i = 0; i < 10000; ++i) books.push_back(ZKNTrunkBookImpl::fromPagingString(lines[i]));
  for (auto _ : state) {
    // A new folder for each iteration, so that every pass files into an empty one.
    ZKNTrunkFolderImpl folder(-1);
    folder.setSortOrder(static_cast<qint32>(state.range(1)));
    folder.setStacking(stacking);
    folder.prepareUpdateBooks();
    // 10,000 books make 12 pages of 800 and a last one of 400; std::min keeps that last page
    // within the vector.
    for (size_t from = 0; from < books.size(); from += 800)
      folder.addBooks(ZKNTrunkFolderImpl::Books(books.begin() + from,
                                                books.begin() + std::min(books.size(), from + 800)));
    if (folder.numberOfBooks() != books.size()) state.SkipWithError("books lost");
  }
  state.SetItemsProcessed(state.iterations() * books.size());
}
// The product gives four cases: stacking off and on, each with sort orders 0 and 4.
BENCHMARK(BM_AddBooks10000InPagesOf800)
    ->ArgsProduct({{0, 1}, {0, 4}})
    ->ArgNames({"stacking", "order"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
