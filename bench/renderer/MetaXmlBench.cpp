// Page-meta documents of a page with 15 markers and long comments, built
// per second. The same document is written to $TMPDIR as UTF-8 so that
// `xmllint --stream` can read it as the scale.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "renderer/binding/MetaXml.h"
#include "renderer/binding/PositionKey.h"

namespace {

using namespace zkbinding;

// Marker i runs from 150 + 10i to 155 + 10i, so the last one, 290 to 295, still ends before the
// page's 299.
PageMetaValues pageWithMarkers() {
  PageMetaValues v;
  v.offset = formatPosition({0x22, 150, 0, -1});
  v.prev = formatPosition({0x22, 0, 0, -1});
  v.next = formatPosition({0x22, 300, 0, -1});
  v.endOffset = formatPosition({0x22, 299, 0, -1});
  v.percent = 42;
  v.isNombre = 1;
  v.height = 1600;
  v.width = 1200;
  // Comments of 2,000 characters: kana, an entity-bearing run and Latin.
  std::u32string comment;
  while (comment.size() < 2000) comment += U"\u3042\u3044\u3046 & <note> \"quoted\" text, ";
  // Whole runs of 28 characters overshoot: 72 of them make 2,016, and the cut leaves exactly 2,000
  // for each marker.
  comment.resize(2000);
  for (int i = 0; i < 15; ++i) {
    PageMetaMarker m;
    m.uniqueKey = formatUniqueKey(uint64_t(i + 1));
    m.startPos = formatPosition({1, uint32_t(150 + 10 * i), 0, -1});
    m.endPos = formatPosition({1, uint32_t(155 + 10 * i), 0, -1});
    m.color = 0xFFFF8000;
    m.comment = comment;
    m.inputDate = U"2026/12/31 10:00:00";
    for (int r = 0; r < 3; ++r) m.rects.push_back({100.0 + 20 * r, 37.5 * i, 16, 240.25});
    v.markers.push_back(std::move(m));
  }
  return v;
}

// Picks one to four bytes by the size of the code point, six bits in each trailing byte: U+3042
// becomes E3 81 82.
std::string utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

void BM_PageMeta15Markers(benchmark::State& state) {
  // Built once before the loop, so the timing covers only buildPageMeta and the release of its
  // string.
  const PageMetaValues values = pageWithMarkers();
  size_t characters = 0;
  for (auto _ : state) {
    std::u32string text = buildPageMeta(values);
    characters = text.size();
    // Keeps the compiler from dropping a build whose text is otherwise used only for its length.
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
  state.counters["characters"] = double(characters);

  // Runs after the timed loop, whose strings are gone by now, so the document is built once more.
  // An unset or empty TMPDIR means /tmp, and a repeated run overwrites the file.
  const char* dir = std::getenv("TMPDIR");
  std::ofstream(std::string(dir && *dir ? dir : "/tmp") + "/zk-binding-bench-page-meta.xml")
      << utf8(buildPageMeta(values));
}
BENCHMARK(BM_PageMeta15Markers);

}  // namespace
