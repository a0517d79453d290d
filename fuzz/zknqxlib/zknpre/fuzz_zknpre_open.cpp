// zknpre books from hostile bytes: open, every record, every image kind,
// the page lookup. The reader opens by path, so the bytes go to a memory file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "zknqxlib/ebook/CEbookBookZknPre.h"

namespace {

const std::string& MemoryFilePath() {
  static const std::string path = [] {
    const int fd = memfd_create("zknpre", 0);
    return fd < 0 ? std::string() : "/proc/self/fd/" + std::to_string(fd);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = MemoryFilePath();
  if (path.empty()) return 0;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  CEbookBookZknPre reader;
  const int32_t result = reader.OpenWithPath(path.c_str());
  if (result != 0 && result != 8) return 0;
  CEbookBuffer buffer;
  reader.GetBookComment(buffer);
  std::string text;
  reader.GetBookURLBase(text);
  for (const CEbookZknPreSizeRecord& r : reader.GetSizeRecords()) {
    reader.GetFileNameWithFontSizeID(r.fontSizeId, text);
    reader.GetBookIDWithFontSizeID(r.fontSizeId, text);
    const CEbookZknPrePosition position{1, 5, 0};
    reader.GetPageSizeIndex(r.fontId, r.fontSizeId, &position);
  }
  for (int kind = 0; kind <= 4; ++kind) reader.GetImageData(kind, buffer);
  reader.GetHeaderExt();
  reader.GetHeaderExtNext();
  return 0;
}
