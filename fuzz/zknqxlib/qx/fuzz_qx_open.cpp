// A QX container from hostile bytes: open it, read every table, decode every
// page, type image and addendum, read jumps and the body.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "zknqxlib/ebook/CEbookBookQX.h"

namespace {

// The reader opens books by path; a memory file keeps the disk out of it.
struct MemoryFile {
  int fd = memfd_create("fuzz_qx_open", 0);
  std::string path = "/proc/self/fd/" + std::to_string(fd);

  bool write(const uint8_t* data, size_t size) {
    if (fd < 0 || ftruncate(fd, 0) != 0) return false;
    for (size_t done = 0; done < size;) {
      ssize_t n = pwrite(fd, data + done, size - done, off_t(done));
      if (n <= 0) return false;
      done += size_t(n);
    }
    return true;
  }
};

// Enough pages to reach every code path; more only cost time.
constexpr uint32_t kMaxPages = 24;

void ReadEverything(CEbookBookQX& qx, const uint8_t* data, size_t size) {
  CEbookFileInfo fileInfo = qx.GetFileInfo();
  CEbookBookInfo bookInfo = qx.GetBookInfo();
  (void)fileInfo;
  (void)bookInfo;
  char id[128];
  qx.GetBookID(id);
  CEbookBuffer out;
  for (int kind = 0; kind < 3; ++kind) qx.GetBookCommentEx(out, kind);
  qx.GetHeaderIdent();
  qx.GetHeaderExt();
  qx.GetHeaderExtNext();

  const uint32_t pages = std::min(qx.GetPageCount(), kMaxPages);
  for (uint32_t j = 0; j < pages; ++j) {
    qx.GetDisplayPageNumber(j);
    qx.GetPageChapterIndex(j);
    uint16_t x, n, c;
    qx.GetPageBookmark(j, &x, &n, &c);
    qx.GetPageImage(j, out);
    qx.GetPageJumps(j);
    qx.HitTestJump(j, 3.5f, 7.25f, 100.0f, 50.0f);
    const CEbookPageRecord* record = qx.GetPageRecord(j);
    if (record && uint64_t(record->itemStart) + record->itemLength <= size) {
      qx.SetPageJumps(j, data + record->itemStart, record->itemLength);
      qx.DecodePageImage(j, data + record->itemStart, record->itemLength, out);
    }
  }
  qx.GetChapters();
  for (int type = 0; type < 5; ++type) {
    qx.GetTypeImage(type, out);
    qx.GetTypeJumps(type);
  }
  const uint32_t addenda = std::min(qx.GetAddendumCount(), kMaxPages);
  for (uint32_t i = 0; i < addenda; ++i) {
    qx.GetAddendumImage(i, out);
    qx.GetAddendumJumps(i);
  }
  for (uint16_t key = 0; key < 4; ++key) {
    qx.GetJumpData(key, uint16_t(key + 1), out);
    qx.GetAddendumJumpData(key, uint16_t(key + 1), out);
  }
  if (qx.OpenBodyFile() == 0) {
    qx.checkBodyBlock();
    qx.GetBodyBlock(0, 64, out);
    qx.GetBodyBlock(0xFFFFFF00u, 0x200, out);
    qx.CloseBodyFile();
  }
  // Undecoded images: everything after the prefix.
  qx.SetImageDecodeMask(0);
  if (pages) qx.GetPageImage(0, out);
  qx.GetTypeImage(0, out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (8u << 20)) return 0;
  int32_t status = 0;
  CEbookBookQX::HeaderSizeFromMemory(data, uint32_t(size), &status);
  CEbookBookQX::ProbeImageKind(data, uint32_t(size));

  static MemoryFile file;
  if (!file.write(data, size)) return 0;
  CEbookBookQX qx;
  if (qx.Open(file.path.c_str()) == 0) ReadEverything(qx, data, size);
  qx.Close();
  return 0;
}
