// The first file of a CAB archive extracted in memory, as a book's page
// images are: a 1200 x 1700 8-bit scanned page bitmap (about 2 MB) in an MSZIP
// archive made by gcab, in one made by the project's writer (MSZIP and
// stored), and an 8 x 8 one. Beside it, `cabextract -q -p` on the same
// files, a process per iteration writing to /dev/null; its 8 x 8 case
// measures its start, to be subtracted when comparing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tools/qxwriter/QxPageImages.h"
#include "tools/qxwriter/QxWriter.h"
#include "zknqxlib/ebook/CEbookBuffer.h"
#include "zknqxlib/ebook/EbookPageCodecs.h"

extern char** environ;

namespace {

using qxwriter::Bytes;

enum Maker { kGcab = 0, kWriterZip = 1, kWriterStored = 2 };

// An 8-bit grey BMP of a printed page: paper, lines of strokes, a picture.
Bytes PageBitmap(uint32_t width, uint32_t height) {
  const uint32_t stride = (width + 3) & ~3u;
  const uint32_t pixels = stride * height, offset = 14 + 40 + 256 * 4;
  Bytes b(offset + pixels, 0);
  auto put = [&b](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put(2, uint32_t(b.size()), 4), put(10, offset, 4);
  put(14, 40, 4), put(18, width, 4), put(22, height, 4), put(26, 1, 2), put(28, 8, 2), put(34, pixels, 4);
  put(46, 256, 4);
  for (uint32_t i = 0; i < 256; ++i) put(54 + 4 * i, i * 0x010101u, 4);
  // A scan's grain: the picture and the strokes are not flat.
  uint32_t grain = 1;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      grain = grain * 1103515245u + 12345u;
      const uint32_t noise = (grain >> 16) % 24;
      const bool picture = x > width / 8 && x < width * 7 / 8 && y > height / 10 && y < height * 4 / 10;
      const bool stroke = y > height / 2 && (y / 7) % 4 == 0 && ((x * 5 + y * 3) / 4) % 5 != 0;
      b[offset + size_t(y) * stride + x] =
          picture ? uint8_t(40 + (x * 150 / width + y * 90 / height) % 200 + noise) : stroke ? uint8_t(25 + noise % 8) : 245;
    }
  return b;
}

std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("zk-bench-cab-" + std::to_string(getpid()) + "-" + name))
      .string();
}

int Run(const std::vector<std::string>& args, bool quiet = true) {
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

struct Archive {
  Bytes bytes;       // empty when it could not be made
  std::string path;  // the archive on disk, for cabextract
  size_t extracted = 0;
  ~Archive() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove(path, ignored);
  }
};

// range: maker, and 1 for the page, 0 for 8 x 8.
const Archive& ArchiveOf(int64_t maker, int64_t page) {
  static std::map<std::pair<int64_t, int64_t>, Archive> made;
  Archive& a = made[{maker, page}];
  if (!a.path.empty()) return a;
  const Bytes bitmap = page ? PageBitmap(1200, 1700) : PageBitmap(8, 8);
  a.extracted = bitmap.size();
  a.path = TempPath(std::to_string(maker) + "-" + std::to_string(page) + ".cab");
  if (maker == kGcab) {
    // gcab stores the file under the name it is given: work in a folder.
    const std::string dir = TempPath("gcab-" + std::to_string(page));
    std::filesystem::create_directories(dir);
    qxwriter::WriteFile(dir + "/p.bmp", bitmap);
    const std::string cwd = std::filesystem::current_path().string();
    std::filesystem::current_path(dir);
    const int status = Run({"gcab", "-c", "-z", a.path, "p.bmp"});
    std::filesystem::current_path(cwd);
    std::filesystem::remove_all(dir);
    if (status != 0) return a;
    std::ifstream in(a.path, std::ios::binary);
    a.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else {
    a.bytes = qxwriter::MakeCab({{"p.bmp", bitmap}},
                                maker == kWriterZip ? qxwriter::CabCompression::MsZip : qxwriter::CabCompression::None);
    qxwriter::WriteFile(a.path, a.bytes);
  }
  return a;
}

const char* Label(int64_t maker) {
  return maker == kGcab ? "gcab -z (MSZIP)" : maker == kWriterZip ? "writer, MSZIP" : "writer, stored";
}

void BM_ExtractFirstFile(benchmark::State& state) {
  const Archive& a = ArchiveOf(state.range(0), state.range(1));
  if (a.bytes.empty()) return state.SkipWithError("no archive (gcab not installed?)");
  CEbookBuffer out;
  for (auto _ : state) {
    if (!ExtractFirstFile(a.bytes.data(), uint32_t(a.bytes.size()), out)) return state.SkipWithError("extract failed");
    benchmark::DoNotOptimize(out.GetData());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(a.extracted));
  state.counters["archive bytes"] = double(a.bytes.size());
  state.SetLabel(Label(state.range(0)));
}
BENCHMARK(BM_ExtractFirstFile)
    ->ArgsProduct({{kGcab, kWriterZip, kWriterStored}, {1}})
    ->Args({kGcab, 0})
    ->ArgNames({"maker", "page"})
    ->Unit(benchmark::kMicrosecond);

void BM_PeerCabextract(benchmark::State& state) {
  const Archive& a = ArchiveOf(state.range(0), state.range(1));
  if (a.bytes.empty()) return state.SkipWithError("no archive (gcab not installed?)");
  for (auto _ : state)
    if (Run({"cabextract", "-q", "-p", a.path}) != 0) return state.SkipWithError("cabextract not installed or failed");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(a.extracted));
  state.SetLabel(Label(state.range(0)));
}
BENCHMARK(BM_PeerCabextract)
    ->ArgsProduct({{kGcab, kWriterZip, kWriterStored}, {1}})
    ->Args({kGcab, 0})
    ->ArgNames({"maker", "page"})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
