#include "zknqxlib/ebook/CEbookBookQX.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "zknqxlib/ebook/EbookBytes.h"
#include "zknqxlib/ebook/EbookPageCodecs.h"
#include "zknqxlib/ebook/hvq/HvqDecoder.h"

namespace {

using RESULT = CEbookBookQX::RESULT;

constexpr uint32_t kMaxPages = 52999;
constexpr uint32_t kPrefixLength = 104;
constexpr uint64_t kMaxFileLength = 0x7FFFFFFFull;

// Reads n bytes at pos of the container, or answers the failure code.
using ReadAt = std::function<int32_t(uint64_t pos, uint8_t* buffer, uint32_t n)>;

bool Magic(const uint8_t* p, const char* text) { return std::memcmp(p, text, 4) == 0; }

int32_t FormatOfMagic(const uint8_t* magic) {
  if (std::memcmp(magic, "HVQBOOK4.00", 11) == 0 || std::memcmp(magic, "HVQBOOK4.20", 11) == 0)
    return CEbookBookBase::FORMAT_EXT;
  return CEbookBookBase::FORMAT_QX;
}

bool IsKnownMagic(const uint8_t* magic) {
  return std::memcmp(magic, "ZKNQX2.00", 9) == 0 || FormatOfMagic(magic) == CEbookBookBase::FORMAT_EXT;
}

// Header-region length (and, for an extended container with a page-image
// body, the index length) as the container's own heads give them.
int32_t ComputeHeaderLength(const ReadAt& read, uint64_t fileLength, uint32_t& headerLength,
                            uint32_t* indexLength) {
  uint8_t magic[16];
  if (int32_t r = read(0, magic, 16)) return r;
  uint64_t length = 0;
  if (FormatOfMagic(magic) == CEbookBookBase::FORMAT_QX) {
    if (fileLength < 5096) return RESULT::RESULT_MALFORMED;
    uint8_t b[32];
    if (int32_t r = read(5040, b, 4)) return r;
    uint64_t pos = 5040 + uint64_t(EbookU32(b));
    if (int32_t r = read(pos, b, 12)) return r;
    uint32_t imageSize = EbookU32(b + 8);
    pos += std::max<uint32_t>(imageSize, 12);
    if (int32_t r = read(pos, b, 32)) return r;
    uint32_t pages = EbookU16(b + 16);
    if (pages < 1 || pages > kMaxPages) return RESULT::RESULT_MALFORMED;
    if (int32_t r = read(pos + 32, b, 20)) return r;
    length = pos + 32 + uint64_t(EbookU32(b)) + 8 + 24ull * pages;
  } else {
    uint8_t header[128];
    if (int32_t r = read(0, header, 128)) return r;
    uint8_t b[32];
    uint64_t pos = 5436 + uint64_t(EbookU32(header + 108));
    if (int32_t r = read(pos, b, 4)) return r;
    pos += EbookU32(b);
    if (int32_t r = read(pos, b, 12)) return r;
    pos += EbookU32(b + 8);
    if (header[121]) {
      if (int32_t r = read(pos, b, 22)) return r;
      pos += EbookU32(b + 8);
    }
    if (header[123]) {
      if (int32_t r = read(pos, b, 24)) return r;
      pos += EbookU32(b + 8);
    }
    if (header[124] & 0x0F) {
      if (int32_t r = read(pos, b, 14)) return r;
      pos += 14 + 10ull * EbookU16(b + 12);
    }
    length = pos;
    if (indexLength && std::memcmp(header + 76, "zkn", 4) == 0) {
      uint64_t body = EbookU32(header + 100);
      if (int32_t r = read(body, b, 32)) return r;
      uint32_t pages = EbookU16(b + 16);
      if (pages < 1 || pages > kMaxPages) return RESULT::RESULT_MALFORMED;
      if (int32_t r = read(body + 32, b, 20)) return r;
      uint64_t index = uint64_t(EbookU32(b)) + 24ull * pages + 40;
      if (index > 0xFFFFFFFFull) return RESULT::RESULT_MALFORMED;
      *indexLength = uint32_t(index);
    }
  }
  if (length > 0xFFFFFFFFull) return RESULT::RESULT_MALFORMED;
  headerLength = uint32_t(length);
  return RESULT::RESULT_OK;
}

std::u16string Utf16Field(const uint8_t* p, uint32_t bytes) {
  std::u16string text;
  for (uint32_t i = 0; i + 1 < bytes; i += 2) {
    char16_t unit = char16_t(EbookU16(p + i));
    if (!unit) break;
    text.push_back(unit);
  }
  return text;
}

// Bitmaps come out bottom-up with a positive height.
void FlipTopDown(CEbookBuffer& bitmap) {
  if (bitmap.GetSize() < 54) return;
  uint8_t* p = bitmap.GetData();
  int32_t height = EbookI32(p + 22);
  if (height >= 0) return;
  int32_t width = EbookI32(p + 18);
  uint32_t bits = EbookU16(p + 28);
  uint32_t offset = EbookU32(p + 10);
  if (width <= 0 || height == INT32_MIN) return;
  uint64_t rows = uint64_t(-int64_t(height));
  uint64_t rowLength = (uint64_t(width) * bits + 31) / 32 * 4;
  if (offset + rows * rowLength > bitmap.GetSize() || rowLength == 0) return;
  std::vector<uint8_t> swap(rowLength);
  for (uint64_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
    uint8_t* a = p + offset + top * rowLength;
    uint8_t* b = p + offset + bottom * rowLength;
    std::memcpy(swap.data(), a, rowLength);
    std::memcpy(a, b, rowLength);
    std::memcpy(b, swap.data(), rowLength);
  }
  EbookPutU32(p + 22, uint32_t(rows));
}

}  // namespace

CEbookBookQX::CEbookBookQX() = default;

CEbookBookQX::~CEbookBookQX() {
  Close();
  CloseBodyFile();
  MutexDestroy(m_mutex);
}

const char* CEbookBookQX::GetVersion() { return "03.00.05.04"; }

void CEbookBookQX::Close() {
  m_path.clear();
  m_directory.clear();
  m_header.Release();
  m_pages.clear();
  m_displayNumbers.clear();
  m_maxPage = 0;
  m_headerLength = 0;
  m_stHdrInfo = Blocks();
  m_indexLength = 0;
  m_fileLength = 0;
  m_chapters.clear();
  m_jumpCache.clear();
  m_addendumJumps.clear();
  m_typeJumps.clear();
  m_typeItems.clear();
  m_addendumItems.clear();
  m_index.Release();
  m_imageWork.Release();
  m_decodeWork.Release();
}

int32_t CEbookBookQX::Open(const char* path, const char* directory) {
  // The arguments may be this reader's own path and directory, which the
  // reset at the start of opening releases.
  const std::string pathCopy = path ? path : "", directoryCopy = directory ? directory : "";
  try {
    OpenImpl(path ? pathCopy.c_str() : nullptr, directory ? directoryCopy.c_str() : nullptr);
    return RESULT_OK;
  } catch (RESULT code) {
    Close();
    return code;
  }
}

void CEbookBookQX::OpenImpl(const char* path, const char* directory) {
  Close();
  // A body file left open would still read the previous book.
  CloseBodyFile();
  m_runLengthFlag = 1;
  m_lastWidth = m_lastHeight = 0;
  m_decodeMask = -1;
  if (!path) throw RESULT_CANNOT_OPEN;

  FILE* file = FileOpen(path, FILE_MODE_READ);
  if (!file) throw RESULT_CANNOT_OPEN;
  struct Closer {
    FILE* f;
    ~Closer() { FileClose(f); }
  } closer{file};

  uint32_t fileLength = FileLength(file);
  if (fileLength == 0xFFFFFFFFu || fileLength > kMaxFileLength) throw RESULT_MALFORMED;
  m_fileLength = fileLength;
  ReadAt readFile = [&](uint64_t pos, uint8_t* buffer, uint32_t n) -> int32_t {
    if (pos > kMaxFileLength) return RESULT_MALFORMED;
    if (!FileSeek(file, int32_t(pos), FILE_SEEK_SET)) return RESULT_SEEK;
    size_t done = 0;
    if (!FileRead(file, buffer, n, &done)) return RESULT_READ;
    return done == n ? RESULT_OK : RESULT_MALFORMED;
  };

  uint32_t indexLength = 0;
  if (int32_t r = ComputeHeaderLength(readFile, fileLength, m_headerLength, &indexLength))
    throw RESULT(r);
  if (m_headerLength == 0 || m_headerLength > fileLength || m_headerLength < 256) throw RESULT_MALFORMED;
  m_header.Resize(m_headerLength);
  if (int32_t r = readFile(0, m_header.GetData(), m_headerLength)) throw RESULT(r);

  const uint8_t* region = m_header.GetData();
  const uint64_t regionLength = m_headerLength;
  if (!IsKnownMagic(region)) throw RESULT_MAGIC;
  m_format = FormatOfMagic(region);
  m_stHdrInfo.header = region;

  auto inRegion = [&](uint64_t offset, uint64_t length) { return offset + length <= regionLength; };

  uint64_t infoOffset, infoSize;
  if (IsExt()) {
    if (EbookU32(region + 16) != 128) throw RESULT_MALFORMED;
    infoOffset = EbookU32(region + 108);
    infoSize = 5436;
  } else {
    if (EbookU32(region + 16) != 256) throw RESULT_MALFORMED;
    infoOffset = 256;
    infoSize = 4784;
  }
  if (!inRegion(infoOffset, infoSize)) throw RESULT_MALFORMED;
  const uint8_t* info = region + infoOffset;
  if ((!Magic(info, "XINF") && !Magic(info, "INFX")) || EbookU32(info + 4) != infoSize)
    throw RESULT_MALFORMED;
  m_stHdrInfo.info = info;

  uint64_t commentOffset = infoOffset + infoSize;
  if (!inRegion(commentOffset, 8)) throw RESULT_MALFORMED;
  const uint8_t* comment = region + commentOffset;
  uint64_t toImage = EbookU32(comment);
  uint64_t commentLength = EbookU32(comment + 4);
  if (commentLength == 0 || (!IsExt() && commentLength > 1048576) || 8 + commentLength > toImage)
    throw RESULT_MALFORMED;
  m_stHdrInfo.comment = comment;

  uint64_t imageOffset = commentOffset + toImage;
  if (!inRegion(imageOffset, 14) || !Magic(region + imageOffset, "IMGE")) throw RESULT_MALFORMED;
  m_stHdrInfo.image = region + imageOffset;
  ReadImageTable(m_stHdrInfo.image, m_typeItems);
  uint64_t next = imageOffset + EbookU32(m_stHdrInfo.image + 8);

  if (IsExt()) {
    for (const TableItem& item : m_typeItems)
      m_typeJumps.emplace_back().Assign(region + item.start, 10u * item.jumpCount);
    if (region[121]) {
      if (!inRegion(next, 14) || !Magic(region + next, "XADD")) throw RESULT_MALFORMED;
      m_stHdrInfo.addendum = region + next;
      ReadImageTable(m_stHdrInfo.addendum, m_addendumItems);
      for (const TableItem& item : m_addendumItems)
        m_addendumJumps.emplace_back().Assign(region + item.start, 10u * item.jumpCount);
      next += EbookU32(m_stHdrInfo.addendum + 8);
    }
    if (region[123]) {
      if (!inRegion(next, 14) || !Magic(region + next, "XJMP")) throw RESULT_MALFORMED;
      const uint8_t* table = region + next;
      uint64_t size = EbookU32(table + 8);
      if (size < 14 + 10ull * EbookU16(table + 12) || !inRegion(next, size)) throw RESULT_MALFORMED;
      m_stHdrInfo.jump = table;
      next += size;
    }
    if (region[124] & 0x0F) {
      if (!inRegion(next, 14) || !Magic(region + next, "XAJP")) throw RESULT_MALFORMED;
      const uint8_t* table = region + next;
      if (!inRegion(next, 14 + 10ull * EbookU16(table + 12))) throw RESULT_MALFORMED;
      m_stHdrInfo.addendumJump = table;
    }
  }

  m_path = path;
  if (directory) {
    m_directory = directory;
  } else {
    std::string drive, dir;
    SplitPath(path, &drive, &dir, nullptr, nullptr);
    MakePath(m_directory, drive.c_str(), dir.c_str(), nullptr, nullptr);
  }

  const uint8_t* chapter;
  uint64_t chapterSpace;  // bytes from CHPT to the end of its buffer
  uint64_t itemBase, itemsEnd;
  if (!IsExt()) {
    uint64_t chapterOffset = imageOffset + EbookU32(m_stHdrInfo.image + 8);
    if (!inRegion(chapterOffset, 36)) throw RESULT_MALFORMED;
    chapter = region + chapterOffset;
    chapterSpace = regionLength - chapterOffset;
    itemBase = regionLength;
    itemsEnd = fileLength;
  } else {
    if (!HasPageBody()) return;
    m_indexLength = indexLength;
    uint64_t body = EbookU32(region + 100);
    if (indexLength < 36 || body + indexLength > fileLength) throw RESULT_MALFORMED;
    m_index.Resize(indexLength);
    if (int32_t r = readFile(body, m_index.GetData(), indexLength)) throw RESULT(r);
    chapter = m_index.GetData();
    chapterSpace = indexLength;
    itemBase = body + indexLength;
    itemsEnd = body + EbookU32(region + 104);
  }

  if (!Magic(chapter, "CHPT") || EbookU32(chapter + 12) > 4096 || EbookU32(chapter + 8) > 4096 ||
      EbookU16(chapter + 18) >= 256)
    throw RESULT_MALFORMED;
  const uint32_t pageCount = EbookU16(chapter + 16);
  if (pageCount < 1 || pageCount > kMaxPages) throw RESULT_MALFORMED;
  const uint64_t listLength = EbookU32(chapter + 32);
  if (32 + listLength + 8 + 24ull * pageCount > chapterSpace) throw RESULT_MALFORMED;
  m_stHdrInfo.chapter = chapter;
  m_stHdrInfo.chapterList = chapter + 32;
  m_stHdrInfo.page = chapter + 32 + listLength;
  if (!Magic(m_stHdrInfo.page, "PAGE")) throw RESULT_MALFORMED;

  // Page items: monotonic, and each holds its jump records. The last item of
  // a partly written file may lie past its end and is then empty.
  m_pages.resize(pageCount);
  m_displayNumbers.resize(pageCount);
  const uint8_t* entries = m_stHdrInfo.page + 8;
  for (uint32_t j = 0; j < pageCount; ++j) {
    const uint8_t* e = entries + 24ull * j;
    uint64_t start = itemBase + EbookU32(e + 20);
    uint64_t end;
    if (j + 1 < pageCount) {
      end = itemBase + EbookU32(e + 24 + 20);
      if (end < start) throw RESULT_MALFORMED;
    } else {
      end = std::max(itemsEnd, start);
    }
    if (end > 0xFFFFFFFFull || (IsExt() && end > itemsEnd)) throw RESULT_MALFORMED;
    CEbookPageRecord& page = m_pages[j];
    const uint16_t jumps = EbookU16(e + 6);
    uint64_t imageStart = start + 10ull * jumps;
    if (imageStart > end) {
      if (j + 1 < pageCount || start < itemsEnd) throw RESULT_MALFORMED;
      imageStart = end;  // nothing of this item is in the file yet
    }
    page.itemStart = uint32_t(start);
    page.itemLength = uint32_t(end - start);
    page.imageStart = uint32_t(imageStart);
    page.imageLength = uint32_t(end - imageStart);
    page.width = EbookU16(e + 8);
    page.height = EbookU16(e + 10);
    page.xhtml = EbookU16(e + 12);
    page.node = EbookU16(e + 14);
    page.character = EbookU16(e + 16);
    page.unused = EbookU16(e + 18);
    if (!IsExt() && jumps) {
      page.hasJumps = true;
      if (start + 10ull * jumps <= std::min<uint64_t>(end, fileLength)) {
        page.jumps.Resize(10u * jumps);
        if (int32_t r = readFile(start, page.jumps.GetData(), 10u * jumps)) throw RESULT(r);
      }
    }
    uint16_t display = EbookU16(e);
    m_displayNumbers[j] = display;
    m_maxPage = std::max<uint32_t>(m_maxPage, display);
  }
  BuildChapters();
}

void CEbookBookQX::ReadImageTable(const uint8_t* table, std::vector<TableItem>& items) const {
  const uint64_t tableOffset = RegionOffset(table);
  const uint64_t size = EbookU32(table + 8);
  const uint32_t count = EbookU16(table + 12);
  const uint64_t dataArea = 14 + 8ull * count;
  if (size < dataArea || tableOffset + size > m_headerLength) throw RESULT_MALFORMED;
  items.clear();
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = table + 14 + 8 * i;
    uint64_t start = dataArea + EbookU32(e + 4);
    uint64_t end = i + 1 < count ? dataArea + EbookU32(e + 8 + 4) : size;
    uint16_t jumps = EbookU16(e + 2);
    if (start > end || end > size) throw RESULT_MALFORMED;
    if (IsExt() && start + 10ull * jumps > end) throw RESULT_MALFORMED;
    uint16_t type = EbookU16(e);
    if (IsExt()) type &= 0x7F;
    items.push_back(TableItem{type, jumps, uint32_t(tableOffset + start), uint32_t(tableOffset + end)});
  }
}

void CEbookBookQX::BuildChapters() {
  const uint32_t listLength = EbookU32(m_stHdrInfo.chapterList);
  const uint32_t count = listLength >= 28 ? (listLength - 12) / 16 : 0;
  std::unordered_map<uint32_t, int32_t> pageByOffset;
  const uint8_t* entries = m_stHdrInfo.page + 8;
  for (uint32_t j = m_pages.size(); j-- > 0;) pageByOffset[EbookU32(entries + 24ull * j + 20)] = int32_t(j);
  m_chapters.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* c = m_stHdrInfo.chapterList + 4 + 16ull * i;
    CEbookChapterRecord& chapter = m_chapters[i];
    std::memcpy(chapter.title, c, 8);
    chapter.pageNumber = EbookU32(c + 8);
    auto found = pageByOffset.find(EbookU32(c + 12));
    chapter.pageIndex = found == pageByOffset.end() ? -1 : found->second;
  }
}

bool CEbookBookQX::HasPageBody() const {
  return m_stHdrInfo.header && std::memcmp(m_stHdrInfo.header + 76, "zkn", 4) == 0;
}

const uint8_t* CEbookBookQX::GetHeaderIdent() const {
  return m_stHdrInfo.header ? m_stHdrInfo.header + 20 : nullptr;
}

const uint8_t* CEbookBookQX::GetHeaderExt() const {
  if (!m_stHdrInfo.header) return nullptr;
  if (m_format == FORMAT_QX) return m_stHdrInfo.header + 92;
  if (m_format == FORMAT_EXT) return m_stHdrInfo.header + 192;
  return nullptr;
}

const uint8_t* CEbookBookQX::GetHeaderExtNext() const {
  if (!m_stHdrInfo.header) return nullptr;
  if (m_format == FORMAT_QX) return m_stHdrInfo.header + 68;
  if (m_format == FORMAT_EXT) return GetHeaderExt() + 512;
  return nullptr;
}

CEbookFileInfo CEbookBookQX::GetFileInfo() const {
  CEbookFileInfo result;
  const uint8_t* h = m_stHdrInfo.header;
  if (!h) return result;
  std::memcpy(result.magic, h, 16);
  std::memcpy(result.header, h + 20, 104);
  if (!IsExt()) return result;
  std::memcpy(result.flags, h + 116, 10);
  std::memcpy(result.bodyFormat, h + 76, 8);
  std::memcpy(result.reserved, h + 68, 8);
  std::memcpy(result.bodyFormatVersion, h + 84, 16);
  result.bodyOffset = EbookU32(h + 100);
  result.bodySize = EbookU32(h + 104);
  result.addendumCount = m_stHdrInfo.addendum ? EbookU16(m_stHdrInfo.addendum + 12) : 0;
  result.pageCount = HasPageBody() ? int32_t(EbookU16(m_stHdrInfo.chapter + 16)) : -1;
  return result;
}

CEbookBookInfo CEbookBookQX::GetBookInfo() const {
  CEbookBookInfo r;
  const uint8_t* x = m_stHdrInfo.info;
  if (!x) return r;
  std::u16string* texts[] = {&r.bookName,         &r.bookNameKana,  &r.seriesName,     &r.seriesNameKana,
                             &r.writerName,       &r.writerNameKana, &r.publisherName, &r.publisherNameKana,
                             &r.bookClassId};
  for (int i = 0; i < 9; ++i) *texts[i] = Utf16Field(x + 8 + 512 * i, 512);
  r.bookDate = Utf16Field(x + 4616, 32);
  r.language = Utf16Field(x + 4648, 8);
  r.isbn = Utf16Field(x + 4656, 48);
  r.redistributionId = Utf16Field(x + 4704, 16);
  r.bookId = Utf16Field(x + 4720, 48);
  r.totalPages = Utf16Field(x + 4768, 12);
  r.stitch = Utf16Field(x + 4780, 4);
  if (IsExt()) {
    r.volumeTitle = Utf16Field(x + 4784, 512);
    r.volume = Utf16Field(x + 5296, 64);
    r.titleId = EbookI32(x + 5360);
    r.resolution = EbookI32(x + 5364);
    r.volumeIndex = EbookI32(x + 5368);
  }
  return r;
}

void CEbookBookQX::GetBookID(char out[128]) const {
  std::memset(out, 0, 128);
  if (!m_stHdrInfo.header) return;
  // Always NUL-terminated for the caller.
  uint32_t limit = std::min<uint32_t>(127, m_headerLength - 20);
  for (uint32_t i = 0; i < limit && m_stHdrInfo.header[20 + i]; ++i) out[i] = char(m_stHdrInfo.header[20 + i]);
}

void CEbookBookQX::GetBookCommentEx(CEbookBuffer& out, int kind) const {
  out.Resize(0);
  const uint8_t* c = m_stHdrInfo.comment;
  if (!c) return;
  const uint32_t blockLength = EbookU32(c);
  const uint32_t commentLength = EbookU32(c + 4);
  const bool second = IsExt() && m_stHdrInfo.header[125];
  const uint8_t* secondText = c + 8 + commentLength;
  const uint32_t secondLength = blockLength - 8 - commentLength;  // checked at open
  if (kind == 0 || (kind == 2 && !second))
    out.Assign(c + 8, commentLength);
  else if (kind == 1 && second)
    out.Assign(secondText, secondLength);
  else if (kind == 2)
    out.Assign(c + 8, commentLength + secondLength);
}

int32_t CEbookBookQX::GetDisplayPageNumber(uint32_t index) const {
  return index < m_displayNumbers.size() ? m_displayNumbers[index] : -1;
}

const CEbookPageRecord* CEbookBookQX::GetPageRecord(uint32_t index) const {
  return index < m_pages.size() ? &m_pages[index] : nullptr;
}

int32_t CEbookBookQX::GetPageChapterIndex(uint32_t index) const {
  if (index >= m_pages.size()) return -1;
  return EbookU16(m_stHdrInfo.page + 8 + 24ull * index + 2);
}

int32_t CEbookBookQX::GetPageJumpCount(uint32_t index) const {
  if (index >= m_pages.size()) return 0;
  return EbookU16(m_stHdrInfo.page + 8 + 24ull * index + 6);
}

bool CEbookBookQX::GetPageBookmark(uint32_t index, uint16_t* xhtml, uint16_t* node, uint16_t* character) const {
  if (index >= m_pages.size()) return false;
  const CEbookPageRecord& page = m_pages[index];
  if (xhtml) *xhtml = page.xhtml;
  if (node) *node = page.node;
  if (character) *character = page.character;
  return true;
}

void CEbookBookQX::ReadFileRange(uint64_t offset, uint32_t length, CEbookBuffer& out) const {
  FILE* file = FileOpen(m_path.c_str(), FILE_MODE_READ);
  if (!file) throw RESULT_CANNOT_OPEN;
  struct Closer {
    FILE* f;
    ~Closer() { FileClose(f); }
  } closer{file};
  // The file may have changed since it was opened (a download in progress).
  uint32_t fileLength = FileLength(file);
  if (fileLength == 0xFFFFFFFFu || offset + length > fileLength) throw RESULT_MALFORMED;
  if (!FileSeek(file, int32_t(offset), FILE_SEEK_SET)) throw RESULT_SEEK;
  out.Resize(length);
  size_t done = 0;
  if (!FileRead(file, out.GetData(), length, &done)) throw RESULT_READ;
  if (done != length) throw RESULT_MALFORMED;
}

void CEbookBookQX::DecodeImage(const uint8_t* image, uint32_t length, CEbookBuffer& out) {
  if (!image || length < 4) throw RESULT_MALFORMED;
  int kind = 0;
  if (Magic(image, "HVQ5") || Magic(image, "XJP1") || Magic(image, "XID1") || Magic(image, "XCN1"))
    kind = KIND_HVQ;
  else if (Magic(image, "MSCF") || Magic(image, "HFCN") || Magic(image, "HFID") || Magic(image, "HFJP"))
    kind = KIND_CAB;
  else if (Magic(image, "EJPG") || Magic(image, "EIDG") || Magic(image, "ECNG"))
    kind = KIND_JPEG;
  else
    throw RESULT_MALFORMED;

  int32_t mask;
  {
    ScopedLock lock(m_mutex);
    mask = m_decodeMask;
  }
  if (!(mask & kind)) {
    if (length < kPrefixLength) throw RESULT_MALFORMED;
    out.Assign(image + kPrefixLength, length - kPrefixLength);
    return;
  }
  switch (kind) {
    case KIND_HVQ: {
      std::vector<uint8_t> bitmap;
      if (DecodeHvqPage(image, size_t(length), bitmap) != 0 || bitmap.size() > 0xFFFFFFFFu)
        throw RESULT_MALFORMED;
      out.Assign(bitmap.data(), uint32_t(bitmap.size()));
      break;
    }
    case KIND_CAB:
      if (!ExtractFirstFile(image, length, m_decodeWork)) throw RESULT_NOT_FOUND;
      if (!DecodeRunLengthBitmap(m_decodeWork.GetData(), m_decodeWork.GetSize(), out, m_runLengthFlag != 0))
        throw RESULT_MALFORMED;
      break;
    case KIND_JPEG:
      if (DecodeJpegPage(image, length, out) != JPEG_PAGE_OK) throw RESULT_MALFORMED;
      break;
  }
  FlipTopDown(out);
}

int32_t CEbookBookQX::GetPageImage(uint32_t index, CEbookBuffer& out) {
  try {
    if (index >= m_pages.size()) throw RESULT_NOT_FOUND;
    const CEbookPageRecord& page = m_pages[index];
    ReadFileRange(page.imageStart, page.imageLength, m_imageWork);
    DecodeImage(m_imageWork.GetData(), m_imageWork.GetSize(), out);
    if (out.GetSize() >= 26 && out.GetData()[0] == 'B' && out.GetData()[1] == 'M') {
      m_lastWidth = EbookU32(out.GetData() + 18);
      m_lastHeight = EbookU32(out.GetData() + 22);
    }
    return RESULT_OK;
  } catch (RESULT code) {
    return code;
  }
}

int32_t CEbookBookQX::DecodePageImage(uint32_t index, const uint8_t* item, uint32_t length, CEbookBuffer& out) {
  try {
    if (index >= m_pages.size() || !item) throw RESULT_NOT_FOUND;
    uint64_t skip = 10ull * GetPageJumpCount(index);
    if (skip > length) throw RESULT_MALFORMED;
    DecodeImage(item + skip, uint32_t(length - skip), out);
    return RESULT_OK;
  } catch (RESULT code) {
    return code;
  }
}

int32_t CEbookBookQX::GetTypeImage(int type, CEbookBuffer& out) {
  try {
    const TableItem* found = nullptr;
    for (const TableItem& item : m_typeItems)
      if (item.type == type) {
        found = &item;
        break;
      }
    if (!found) throw RESULT_NOT_FOUND;
    uint32_t start = found->start + (IsExt() ? 10u * found->jumpCount : 0);
    DecodeImage(m_header.GetData() + start, found->end - start, out);
    return RESULT_OK;
  } catch (RESULT code) {
    return code;
  }
}

int32_t CEbookBookQX::GetAddendumImage(uint32_t index, CEbookBuffer& out) {
  try {
    if (index >= m_addendumItems.size()) throw RESULT_NOT_FOUND;
    const TableItem& item = m_addendumItems[index];
    uint32_t start = item.start + 10u * item.jumpCount;
    ReadFileRange(start, item.end - start, m_imageWork);
    DecodeImage(m_imageWork.GetData(), m_imageWork.GetSize(), out);
    return RESULT_OK;
  } catch (RESULT code) {
    return code;
  }
}

const CEbookBuffer& CEbookBookQX::GetPageJumps(int64_t index) {
  ScopedLock lock(m_mutex);
  if (index < 0 || uint64_t(index) >= m_pages.size()) return m_empty;
  auto cached = m_jumpCache.find(uint32_t(index));
  if (cached != m_jumpCache.end()) return cached->second;
  const CEbookPageRecord& page = m_pages[size_t(index)];
  const uint32_t bytes = 10u * uint32_t(GetPageJumpCount(uint32_t(index)));
  CEbookBuffer records;
  if (bytes) {
    if (!IsExt()) {
      // Records not yet in a partly written file: not cached, so that a later
      // SetPageJumps from the downloaded item can fill them.
      if (page.jumps.IsEmpty()) return m_empty;
      records = page.jumps;
    } else {
      try {
        ReadFileRange(page.itemStart, bytes, records);
      } catch (RESULT) {
        return m_empty;
      }
    }
  }
  return m_jumpCache.emplace(uint32_t(index), std::move(records)).first->second;
}

const CEbookBuffer& CEbookBookQX::SetPageJumps(int64_t index, const uint8_t* item, uint32_t length) {
  ScopedLock lock(m_mutex);
  if (!item || !length || index < 0 || uint64_t(index) >= m_pages.size()) return m_empty;
  const uint32_t bytes = 10u * uint32_t(GetPageJumpCount(uint32_t(index)));
  if (!bytes) return m_empty;
  auto cached = m_jumpCache.find(uint32_t(index));
  if (cached != m_jumpCache.end()) return cached->second;
  if (bytes > length) return m_empty;
  CEbookBuffer records;
  records.Assign(item, bytes);
  return m_jumpCache.emplace(uint32_t(index), std::move(records)).first->second;
}

const CEbookBuffer& CEbookBookQX::GetTypeJumps(int type) const {
  if (!IsExt()) return m_empty;
  for (size_t i = 0; i < m_typeItems.size(); ++i)
    if (m_typeItems[i].type == type) return m_typeJumps[i];
  return m_empty;
}

const CEbookBuffer& CEbookBookQX::GetAddendumJumps(uint32_t index) const {
  if (index >= m_addendumJumps.size()) return m_empty;
  return m_addendumJumps[index];
}

bool CEbookBookQX::FindJumpData(const uint8_t* table, uint16_t key1, uint16_t key2, CEbookBuffer& out) const {
  if (!table) return false;
  const uint32_t count = EbookU16(table + 12);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = table + 14 + 10 * i;
    if (EbookU16(e) != key1 || EbookU16(e + 2) != key2) continue;
    uint64_t at = RegionOffset(table) + 14 + 10ull * count + EbookU32(e + 4);
    uint32_t length = EbookU16(e + 8);
    try {
      CEbookBuffer data;
      ReadFileRange(at, length, data);
      out.Resize(length + 1);
      if (length) std::memcpy(out.GetData(), data.GetData(), length);
      return true;
    } catch (RESULT) {
      return false;
    }
  }
  return false;
}

bool CEbookBookQX::GetJumpData(uint16_t key1, uint16_t key2, CEbookBuffer& out) const {
  return FindJumpData(m_stHdrInfo.jump, key1, key2, out);
}

bool CEbookBookQX::GetAddendumJumpData(uint16_t key1, uint16_t key2, CEbookBuffer& out) const {
  return FindJumpData(m_stHdrInfo.addendumJump, key1, key2, out);
}

int32_t CEbookBookQX::HitTestJump(int64_t index, float x, float y, float viewWidth, float viewHeight) {
  if (!(viewWidth > 0) || !(viewHeight > 0)) return -1;
  const CEbookBuffer& records = GetPageJumps(index);
  const float px = x * (float(m_lastWidth) / viewWidth);
  const float py = y * (float(m_lastHeight) / viewHeight);
  for (uint32_t at = 0; at + 10 <= records.GetSize(); at += 10) {
    const uint8_t* r = records.GetData() + at;
    float top = EbookU16(r), left = EbookU16(r + 2), bottom = EbookU16(r + 4), right = EbookU16(r + 6);
    if (left <= px && px <= right && top <= py && py <= bottom) return EbookU16(r + 8);
  }
  return -1;
}

void CEbookBookQX::SetImageDecodeMask(int32_t mask) {
  ScopedLock lock(m_mutex);
  m_decodeMask = mask;
}

int32_t CEbookBookQX::OpenBodyFile() {
  if (m_bodyFile) return RESULT_OK;
  if (m_path.empty()) return RESULT_CANNOT_OPEN;
  m_bodyFile = FileOpen(m_path.c_str(), FILE_MODE_READ);
  return m_bodyFile ? RESULT_OK : RESULT_CANNOT_OPEN;
}

void CEbookBookQX::CloseBodyFile() {
  FileClose(m_bodyFile);
  m_bodyFile = nullptr;
}

int32_t CEbookBookQX::GetBodyBlock(uint32_t offset, uint32_t length, CEbookBuffer& out) {
  if (!m_bodyFile) return RESULT_CANNOT_OPEN;
  if (!IsExt() || !m_stHdrInfo.header) return RESULT_NOT_FOUND;
  const uint64_t body = EbookU32(m_stHdrInfo.header + 100);
  const uint64_t bodySize = EbookU32(m_stHdrInfo.header + 104);
  uint32_t fileLength = FileLength(m_bodyFile);
  if (uint64_t(offset) + length > bodySize || fileLength == 0xFFFFFFFFu ||
      body + offset + length > fileLength)
    return RESULT_MALFORMED;
  if (!FileSeek(m_bodyFile, int32_t(body + offset), FILE_SEEK_SET)) return RESULT_SEEK;
  out.Resize(length);
  size_t done = 0;
  if (!FileRead(m_bodyFile, out.GetData(), length, &done)) return RESULT_READ;
  return done == length ? RESULT_OK : RESULT_MALFORMED;
}

bool CEbookBookQX::checkBodyBlock() const {
  if (!IsExt() || !m_stHdrInfo.header || m_path.empty()) return false;
  const char* version = reinterpret_cast<const char*>(m_stHdrInfo.header + 84);
  const size_t versionLength = strnlen(version, 16);
  const uint64_t body = EbookU32(m_stHdrInfo.header + 100);
  const uint32_t bodySize = EbookU32(m_stHdrInfo.header + 104);
  try {
    CEbookBuffer head;
    uint32_t length = std::min<uint32_t>(4096, bodySize);
    if (length < versionLength) return false;
    ReadFileRange(body, length, head);
    // An empty version matches without a byte read (and no empty buffer is compared).
    if (versionLength == 0) return true;
    return head.GetData() && std::memcmp(head.GetData(), version, versionLength) == 0;
  } catch (RESULT) {
    return false;
  }
}

uint32_t CEbookBookQX::HeaderSizeFromMemory(const uint8_t* data, uint32_t length, int32_t* status) {
  if (status) *status = RESULT_OK;
  if (!data || !length) return 0;
  ReadAt readMemory = [&](uint64_t pos, uint8_t* buffer, uint32_t n) -> int32_t {
    if (pos + n > length) return RESULT_READ;
    std::memcpy(buffer, data + pos, n);
    return RESULT_OK;
  };
  uint32_t headerLength = 0;
  int32_t r = ComputeHeaderLength(readMemory, length, headerLength, nullptr);
  if (r == RESULT_OK && headerLength == 0) r = RESULT_MALFORMED;
  if (status) *status = r;
  return r == RESULT_OK ? headerLength : uint32_t(RESULT_MALFORMED);
}

int CEbookBookQX::ProbeImageKind(const uint8_t* data, uint32_t length) {
  if (!data) return 1;
  if (length >= 2 && data[0] == 0xFF && data[1] == 0xD8) return KIND_JPEG;
  if (length >= 4 && Magic(data, "MSCF")) return KIND_CAB;
  if (length >= 2 && data[0] == 'B' && data[1] == 'M') return KIND_BMP;
  return 1;
}
