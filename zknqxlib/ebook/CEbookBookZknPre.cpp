#include "zknqxlib/ebook/CEbookBookZknPre.h"

#include <jansson.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "zknqxlib/ebook/EbookBytes.h"
#include "zknqxlib/ebook/EbookPageCodecs.h"
#include "zknqxlib/gnu/ebook_runtime_add.h"

namespace {

using RESULT = CEbookBookZknPre::RESULT;

constexpr uint32_t kPrbiHead = 20;

struct FileGuard {
  FILE* file = nullptr;
  ~FileGuard() {
    if (file) FileClose(file);
  }
};

void CheckRange(uint64_t offset, uint64_t n, uint64_t fileLength) {
  if (offset > fileLength || n > fileLength - offset) throw RESULT::RESULT_MALFORMED;
}

void ReadAt(FILE* file, uint64_t offset, void* buffer, uint64_t n, uint64_t fileLength) {
  CheckRange(offset, n, fileLength);
  if (!FileSeek(file, int32_t(offset), FILE_SEEK_SET)) throw RESULT::RESULT_SEEK;
  size_t done = 0;
  if (!FileRead(file, buffer, size_t(n), &done) || done != n) throw RESULT::RESULT_READ;
}

struct JsonRef {
  json_t* root = nullptr;
  ~JsonRef() {
    if (root) json_decref(root);
  }
};

json_t* Parse(const char* text, size_t length) {
  json_error_t error;
  return json_loadb(text, length, 0, &error);
}

// The string value of a member, or nullptr when missing, not a string or empty.
const char* StringMember(json_t* object, const char* key, size_t* length = nullptr) {
  json_t* v = json_object_get(object, key);
  if (!json_is_string(v) || json_string_length(v) == 0) return nullptr;
  if (length) *length = json_string_length(v);
  return json_string_value(v);
}

template <size_t N>
void CopyField(char (&field)[N], json_t* object, const char* key) {
  size_t length = 0;
  const char* s = StringMember(object, key, &length);
  if (!s) return;
  // An embedded NUL ends the value, as it would in the stored field.
  const size_t whole = std::min(length, std::strlen(s));
  length = std::min(whole, N - 1);
  // A value cut to its field is cut between characters, not inside one.
  if (length < whole)
    while (length > 0 && (static_cast<unsigned char>(s[length]) & 0xC0) == 0x80) --length;
  std::memcpy(field, s, length);
}

// A number sent as decimal text (or as a JSON integer): atoi's answer, 0 when absent.
int32_t NumberMember(json_t* object, const char* key) {
  json_t* v = json_object_get(object, key);
  if (json_is_integer(v)) {
    json_int_t n = json_integer_value(v);
    return int32_t(std::clamp<json_int_t>(n, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  }
  if (json_is_string(v)) return int32_t(std::strtol(json_string_value(v), nullptr, 10));
  return 0;
}

// An integer element of an array; false when it is missing or not a number.
bool IntegerAt(json_t* array, size_t i, int32_t& out) {
  json_t* v = json_array_get(array, i);
  if (json_is_integer(v)) {
    out = int32_t(std::clamp<json_int_t>(json_integer_value(v), std::numeric_limits<int32_t>::min(),
                                         std::numeric_limits<int32_t>::max()));
    return true;
  }
  if (json_is_string(v) && json_string_length(v) > 0) {
    out = int32_t(std::strtol(json_string_value(v), nullptr, 10));
    return true;
  }
  return false;
}

// A per-size file name is joined into the book's directory: only a single
// path component is kept.
bool IsSingleComponent(const char* s, size_t length) {
  if (length == 0 || std::strlen(s) != length) return false;
  if (std::strcmp(s, ".") == 0 || std::strcmp(s, "..") == 0) return false;
  return std::strpbrk(s, "/\\") == nullptr;
}

// A NUL-terminated field of width bytes against a NUL-terminated value.
bool FieldEquals(const char* field, size_t width, const char* value) {
  return std::strlen(value) < width && std::strncmp(field, value, width) == 0;
}

// Turns a top-down bitmap bottom-up in place and stores the positive height.
void MakeBottomUp(CEbookBuffer& bitmap) {
  if (bitmap.GetSize() < 54) throw RESULT::RESULT_MALFORMED;
  uint8_t* p = bitmap.GetData();
  int32_t height = EbookI32(p + 22);
  if (height >= 0) return;
  int32_t width = EbookI32(p + 18);
  uint32_t bits = EbookU16(p + 28);
  uint64_t offset = EbookU32(p + 10);
  if (width <= 0 || height == std::numeric_limits<int32_t>::min()) throw RESULT::RESULT_MALFORMED;
  uint64_t rows = uint64_t(-int64_t(height));
  uint64_t rowLength = (uint64_t(width) * bits + 31) / 32 * 4;
  if (rowLength == 0 || offset + rows * rowLength > bitmap.GetSize()) throw RESULT::RESULT_MALFORMED;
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

bool Tag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

}  // namespace

CEbookBookZknPre::CEbookBookZknPre() = default;
CEbookBookZknPre::~CEbookBookZknPre() { Close(); }

const char* CEbookBookZknPre::GetVersion() { return "03.00.05.03"; }

void CEbookBookZknPre::Close() {
  m_format = 0;
  m_memory.Release();
  m_chunk = 0;
  m_bookInfo = CEbookZknPreBookInfo();
  m_comment.Release();
  m_header = CEbookZknPreHeader();
  m_hasHeader = false;
  m_sizes.clear();
  m_sizes.shrink_to_fit();
  m_imageWork.Release();
  m_cabWork.Release();
  m_convertRunLength = true;
}

const uint8_t* CEbookBookZknPre::GetHeaderIdent() const {
  return m_memory.GetSize() >= kHeaderLength ? m_memory.GetData() + 20 : nullptr;
}

const uint8_t* CEbookBookZknPre::GetHeaderExt() const {
  return m_memory.GetSize() >= kHeaderLength + 64 + 512 ? m_memory.GetData() + kHeaderLength + 64 : nullptr;
}

const uint8_t* CEbookBookZknPre::GetHeaderExtNext() const {
  const uint8_t* ext = GetHeaderExt();
  return ext && m_memory.GetSize() >= kHeaderLength + 64 + 1024 ? ext + 512 : nullptr;
}

bool CEbookBookZknPre::HasThumbnail() const { return IsOpen() && m_memory.GetData()[90] != 0; }
bool CEbookBookZknPre::HasSpine() const { return IsOpen() && m_memory.GetData()[91] != 0; }

int32_t CEbookBookZknPre::OpenWithPath(const char* path) {
  try {
    OpenImpl(path);
    return m_hasHeader ? RESULT_OK : RESULT_HEADER_NOT_JSON;
  } catch (RESULT code) {
    Close();
    return code;
  } catch (const std::bad_alloc&) {
    Close();
    return RESULT_MALFORMED;
  }
}

void CEbookBookZknPre::OpenImpl(const char* path) {
  Close();
  if (!path) throw RESULT_CANNOT_OPEN;
  FileGuard file;
  file.file = FileOpen(path, FILE_MODE_READ);
  if (!file.file) throw RESULT_CANNOT_OPEN;
  const uint32_t length32 = FileLength(file.file);
  // Offsets are 32-bit on disk and seeks take signed 32 bits.
  if (length32 == 0xFFFFFFFFu || length32 > 0x7FFFFFFFu) throw RESULT_MALFORMED;
  const uint64_t fileLength = length32;

  uint8_t magic[16];
  if (fileLength < 16) throw RESULT_READ;
  ReadAt(file.file, 0, magic, 16, fileLength);
  uint64_t memorySize = 0;
  uint8_t header[kHeaderLength];
  if (std::memcmp(magic, "ZKNQX2.00", 9) == 0) {
    m_format = 0;  // recognised, but this reader cannot open it
  } else if (std::memcmp(magic, "HVQBOOK5.00", 11) == 0) {
    m_format = FORMAT_ZKNPRE;
    ReadAt(file.file, 0, header, kHeaderLength, fileLength);
    const uint64_t x = EbookU32(header + 82);
    uint8_t b[12];
    ReadAt(file.file, x + 4, b, 4, fileLength);
    const uint64_t y = EbookU32(b);
    if (y < 8) throw RESULT_MALFORMED;
    ReadAt(file.file, x + y, b, 12, fileLength);
    const uint64_t z = EbookU32(b + 8);
    memorySize = x + y + z;
  } else {
    throw RESULT_MAGIC;
  }
  if (memorySize < 1 || memorySize > kMaxMemory || memorySize > fileLength) throw RESULT_MALFORMED;
  m_memory.Resize(uint32_t(memorySize));
  ReadAt(file.file, 0, m_memory.GetData(), memorySize, fileLength);
  const uint8_t* mem = m_memory.GetData();
  if (memorySize < kHeaderLength) throw RESULT_MALFORMED;
  if (std::memcmp(mem, "HVQBOOK5.00", 11) != 0) throw RESULT_MAGIC;
  if (EbookU32(mem + 16) != kHeaderLength) throw RESULT_MALFORMED;

  // Book information: X, Y and the JSON text, all inside the memory image.
  const uint64_t x = EbookU32(mem + 82);
  if (x + 8 > memorySize) throw RESULT_MALFORMED;
  m_bookInfo.first = EbookU32(mem + x);
  m_bookInfo.length = EbookU32(mem + x + 4);
  const uint64_t y = m_bookInfo.length;
  if (y < 8 || x + y > memorySize) throw RESULT_MALFORMED;
  {
    std::vector<char> text(size_t(y - 8) + 1, 0);
    std::memcpy(text.data(), mem + x + 8, size_t(y - 8));
    ParseBookInfo(text.data(), size_t(y - 8));
  }

  // The image chunk ends the memory image.
  m_chunk = x + y;
  if (m_chunk + 14 > memorySize || !Tag(mem + m_chunk, "IMGE")) throw RESULT_MALFORMED;
  const uint64_t z = EbookU32(mem + m_chunk + 8);
  const uint64_t entries = EbookU16(mem + m_chunk + 12);
  if (m_chunk + z != memorySize || 14 + 8 * entries > z) throw RESULT_MALFORMED;

  // PRBI: the header text and the index.
  const uint64_t w = EbookU32(mem + 86);
  uint8_t head[kPrbiHead];
  ReadAt(file.file, w, head, kPrbiHead, fileLength);
  if (!Tag(head, "PRBI")) throw RESULT_MALFORMED;
  const uint64_t headerTextLength = EbookU32(head + 8);
  const uint64_t indexOffset = EbookU32(head + 12);
  const uint64_t indexLength = EbookU32(head + 16);
  if (headerTextLength > kMaxText || indexLength > kMaxText) throw RESULT_MALFORMED;
  // Lengths are checked against the file before anything is allocated for them.
  CheckRange(w + kPrbiHead, headerTextLength, fileLength);
  CheckRange(w + indexOffset, indexLength, fileLength);
  {
    std::vector<char> text(size_t(headerTextLength) + 1, 0);
    ReadAt(file.file, w + kPrbiHead, text.data(), headerTextLength, fileLength);
    if (text[0] == '{') ParseHeader(text.data(), size_t(headerTextLength));
  }
  {
    std::vector<char> text(size_t(indexLength) + 1, 0);
    ReadAt(file.file, w + indexOffset, text.data(), indexLength, fileLength);
    ParseIndex(text.data(), size_t(indexLength));
  }
  if (!FileSeek(file.file, 0, FILE_SEEK_SET)) throw RESULT_SEEK;
}

void CEbookBookZknPre::ParseBookInfo(const char* text, size_t length) {
  JsonRef json{Parse(text, length)};
  json_t* bif = json_object_get(json.root, "bif");
  if (!json_is_object(bif)) return;
  CEbookZknPreBookInfo& b = m_bookInfo;
  CopyField(b.bookName, bif, "ttl");
  CopyField(b.bookNameKana, bif, "ttk");
  CopyField(b.seriesName, bif, "snm");
  CopyField(b.seriesNameKana, bif, "snk");
  CopyField(b.writerName, bif, "wnm");
  CopyField(b.writerNameKana, bif, "wnk");
  CopyField(b.publisherName, bif, "pmn");
  CopyField(b.publisherNameKana, bif, "pnk");
  CopyField(b.bookClassId, bif, "gnr");
  CopyField(b.bookDate, bif, "pdt");
  CopyField(b.language, bif, "lng");
  CopyField(b.isbn, bif, "isb");
  CopyField(b.redistributionId, bif, "ccd");
  CopyField(b.bookId, bif, "bid");
  CopyField(b.totalPages, bif, "tpg");
  CopyField(b.stitch, bif, "stc");
  CopyField(b.volumeTitle, bif, "twv");
  CopyField(b.volume, bif, "vol");
  b.titleId = NumberMember(bif, "tid");
  b.resolution = NumberMember(bif, "res");
  b.volumeIndex = NumberMember(bif, "vid");
  CopyField(b.renderer, bif, "rdr");

  // The comment: "syb" bytes of "syn", but never more than the text holds
  // nor more than the cap, whatever "syb" claims.
  const int32_t declared = NumberMember(bif, "syb");
  size_t synLength = 0;
  const char* syn = StringMember(bif, "syn", &synLength);
  if (declared != 0 && syn) {
    const uint64_t n = std::min<uint64_t>({uint64_t(uint32_t(declared)), synLength, kMaxComment});
    m_comment.Resize(uint32_t(n + 3));
    std::memcpy(m_comment.GetData(), syn, size_t(n));
  }
}

void CEbookBookZknPre::ParseHeader(const char* text, size_t length) {
  JsonRef json{Parse(text, length)};
  if (!json_is_object(json.root)) return;
  m_hasHeader = true;
  json_t* hdr = json_object_get(json.root, "HDR");
  if (!json_is_object(hdr)) return;
  CopyField(m_header.bookInfoBase, hdr, "BIBa");
  CopyField(m_header.creationDate, hdr, "CrDa");
  CopyField(m_header.fileNameBase, hdr, "FnBa");
  CopyField(m_header.fontId, hdr, "FoKi");
  CopyField(m_header.fontName, hdr, "FoNa");
  CopyField(m_header.toolVersion, hdr, "ToVr");
  CopyField(m_header.urlBase, hdr, "UrlBa");
  CopyField(m_header.ppdi, hdr, "Ppdi");
}

void CEbookBookZknPre::ParseIndex(const char* text, size_t length) {
  JsonRef json{Parse(text, length)};
  json_t* list = json_object_get(json.root, "ZKNX");
  if (!json_is_array(list)) return;
  const size_t count = json_array_size(list);
  // Tiny JSON elements expand into fixed-width records: bound what they may take.
  uint64_t budget = kMaxTables;
  auto charge = [&budget](uint64_t n, uint64_t width) {
    if (n > budget / width) throw RESULT_MALFORMED;
    budget -= n * width;
  };
  charge(count, sizeof(CEbookZknPreSize));
  m_sizes.resize(count);
  for (size_t e = 0; e < count; ++e) {
    json_t* element = json_array_get(list, e);
    CEbookZknPreSize& size = m_sizes[e];

    json_t* sub = json_object_get(element, "SUBHDR");
    if (json_is_object(sub)) {
      CopyField(size.record.bookId, sub, "BoId");
      size_t nameLength = 0;
      const char* name = StringMember(sub, "FiNa", &nameLength);
      if (name && IsSingleComponent(name, nameLength)) CopyField(size.record.fileName, sub, "FiNa");
      CopyField(size.record.fontSizeId, sub, "FoId");
      size.record.fontSize = NumberMember(sub, "FoSz");
    }
    if (m_hasHeader) std::memcpy(size.record.fontId, m_header.fontId, sizeof size.record.fontId);

    // Positions missing from an "Idx" repeat the entry before (for the first
    // entry: the number of entries).
    json_t* marks = json_object_get(element, "BMTPE");
    if (json_is_array(marks)) {
      const size_t n = json_array_size(marks);
      charge(n, sizeof(CEbookZknPreBookmark));
      size.bookmarks.resize(n);
      for (size_t i = 0; i < n; ++i) {
        json_t* idx = json_object_get(json_array_get(marks, i), "Idx");
        if (!json_is_array(idx)) continue;
        int32_t* fields = &size.bookmarks[i].xhtml;
        for (int k = 0; k < 4; ++k) {
          int32_t v;
          if (IntegerAt(idx, size_t(k), v))
            fields[k] = v;
          else
            fields[k] = i == 0 ? int32_t(std::min<size_t>(n, INT32_MAX)) : (&size.bookmarks[i - 1].xhtml)[k];
        }
      }
    }

    json_t* pages = json_object_get(element, "PAGE");
    if (json_is_array(pages)) {
      const size_t n = json_array_size(pages);
      charge(n, sizeof(CEbookZknPrePage));
      size.pages.resize(n);
      for (size_t i = 0; i < n; ++i) {
        json_t* p = json_array_get(pages, i);
        CEbookZknPrePage& page = size.pages[i];
        page.xhtmlIndex = NumberMember(p, "Xix");
        page.pageCount = NumberMember(p, "Ipc");
        page.startPage = NumberMember(p, "Spg");
        CopyField(page.xhtmlName, p, "Xnm");
      }
    }

    // A value that is absent or 0 repeats the entry before (for the first
    // entry: the number of entries).
    json_t* links = json_object_get(element, "LNKJP");
    if (json_is_array(links)) {
      static const char* const kKeys[8] = {"Bpg", "Xix", "Pno", "Dpg", "H", "W", "X", "Y"};
      const size_t n = json_array_size(links);
      charge(n, sizeof(CEbookZknPreLinkJump));
      size.linkJumps.resize(n);
      for (size_t i = 0; i < n; ++i) {
        json_t* l = json_array_get(links, i);
        int32_t* fields = &size.linkJumps[i].bookPage;
        for (int k = 0; k < 8; ++k) {
          int32_t v = NumberMember(l, kKeys[k]);
          if (v == 0) v = i == 0 ? int32_t(std::min<size_t>(n, INT32_MAX)) : (&size.linkJumps[i - 1].bookPage)[k];
          fields[k] = v;
        }
      }
    }
  }
}

bool CEbookBookZknPre::GetBookComment(CEbookBuffer& out) const {
  if (m_format != FORMAT_ZKNPRE || m_comment.IsEmpty()) return false;
  out = m_comment;
  return true;
}

bool CEbookBookZknPre::GetBookURLBase(std::string& out) const {
  if (!m_hasHeader || m_header.urlBase[0] == 0) return false;
  out.assign(m_header.urlBase, strnlen(m_header.urlBase, sizeof m_header.urlBase));
  return true;
}

std::vector<CEbookZknPreSizeRecord> CEbookBookZknPre::GetSizeRecords() const {
  std::vector<CEbookZknPreSizeRecord> out;
  out.reserve(m_sizes.size());
  for (const CEbookZknPreSize& s : m_sizes) out.push_back(s.record);
  return out;
}

bool CEbookBookZknPre::GetFileNameWithFontSizeID(const char* fontSizeId, std::string& out) const {
  if (!fontSizeId || !*fontSizeId) return false;
  for (const CEbookZknPreSize& s : m_sizes)
    if (FieldEquals(s.record.fontSizeId, sizeof s.record.fontSizeId, fontSizeId)) {
      if (!s.record.fileName[0]) return false;
      out.assign(s.record.fileName, strnlen(s.record.fileName, sizeof s.record.fileName));
      return true;
    }
  return false;
}

bool CEbookBookZknPre::GetBookIDWithFontSizeID(const char* fontSizeId, std::string& out) const {
  if (!fontSizeId || !*fontSizeId) return false;
  for (const CEbookZknPreSize& s : m_sizes)
    if (FieldEquals(s.record.fontSizeId, sizeof s.record.fontSizeId, fontSizeId)) {
      if (!s.record.bookId[0]) return false;
      out.assign(s.record.bookId, strnlen(s.record.bookId, sizeof s.record.bookId));
      return true;
    }
  return false;
}

int32_t CEbookBookZknPre::GetPageSizeIndex(const char* fontId, const char* fontSizeId,
                                           const CEbookZknPrePosition* position) const {
  if (!fontId || !fontSizeId || !position || m_sizes.empty() || !*fontSizeId) return -1;
  int32_t result = -1;
  const uint32_t x = uint32_t(position->xhtml), n = uint32_t(position->node), c = uint32_t(position->character);
  for (const CEbookZknPreSize& s : m_sizes) {
    if (!FieldEquals(s.record.fontId, sizeof s.record.fontId, fontId) ||
        !FieldEquals(s.record.fontSizeId, sizeof s.record.fontSizeId, fontSizeId))
      continue;
    for (const CEbookZknPreBookmark& b : s.bookmarks) {
      // The first entry after the position; on the same node the character decides.
      const uint32_t node = uint32_t(b.node);
      if (uint32_t(b.xhtml) != x || node < n || (node == n && uint32_t(b.character) <= c)) continue;
      int64_t page = b.page;
      if (x < s.pages.size()) page += s.pages[x].startPage;
      result = int32_t(page);
      break;
    }
  }
  return result;
}

int32_t CEbookBookZknPre::GetImageData(int kind, CEbookBuffer& out) {
  try {
    if (!IsOpen()) throw RESULT_NOT_FOUND;
    const uint8_t* chunk = m_memory.GetData() + m_chunk;
    const uint64_t z = EbookU32(chunk + 8);
    const uint32_t entries = EbookU16(chunk + 12);
    const uint64_t dataArea = 14 + 8ull * entries;  // from the chunk start
    const uint64_t dataLength = z - dataArea;
    if (entries == 0) throw RESULT_NOT_FOUND;
    uint32_t found = entries;
    for (uint32_t i = 0; i < entries; ++i)
      if ((chunk[14 + 8 * i] & 0x7F) == kind) {
        found = i;
        break;
      }
    if (found == entries) throw RESULT_NOT_FOUND;
    const uint8_t* entry = chunk + 14 + 8 * found;
    const uint64_t start = EbookU32(entry + 4);
    const uint64_t end = found + 1 < entries ? EbookU32(entry + 12) : dataLength;
    const uint64_t skip = 10ull * EbookU16(entry + 2);
    if (start > end || end > dataLength || skip > end - start) throw RESULT_MALFORMED;
    const uint32_t length = uint32_t(end - start - skip);
    if (length < 4) throw RESULT_MALFORMED;
    m_imageWork.Assign(chunk + dataArea + start + skip, length);
    const uint8_t* image = m_imageWork.GetData();

    if (Tag(image, "HVQ5") || Tag(image, "XJP1") || Tag(image, "XID1") || Tag(image, "XCN1")) {
      if (DecodeHvqPage(image, length, out) != 0) throw RESULT_MALFORMED;
    } else if (Tag(image, "MSCF") || Tag(image, "HFID") || Tag(image, "HFCN") || Tag(image, "HFJP")) {
      if (!ExtractFirstFile(image, length, m_cabWork)) throw RESULT_NOT_FOUND;
      if (!DecodeRunLengthBitmap(m_cabWork.GetData(), m_cabWork.GetSize(), out, m_convertRunLength))
        throw RESULT_MALFORMED;
    } else if (Tag(image, "EJPG") || Tag(image, "EIDG") || Tag(image, "ECNG")) {
      if (DecodeJpegPage(image, length, out) != JPEG_PAGE_OK) throw RESULT_MALFORMED;
    } else {
      throw RESULT_MALFORMED;
    }
    MakeBottomUp(out);
    return RESULT_OK;
  } catch (RESULT code) {
    out.Release();
    return code;
  } catch (const std::bad_alloc&) {
    out.Release();
    return RESULT_MALFORMED;
  }
}

bool CEbookBookZknPre::MakePageBookmarkString(const CEbookZknPrePosition* position, std::string& out) {
  if (!position) return false;
  char text[48];
  std::snprintf(text, sizeof text, "%d,%d,%d", position->xhtml, position->node, position->character);
  out = text;
  return true;
}

bool CEbookBookZknPre::ParsePageBookmarkString(const char* text, CEbookZknPrePosition* out) {
  if (!text || !out) return false;
  int32_t* fields[3] = {&out->xhtml, &out->node, &out->character};
  const char* p = text;
  for (int i = 0; i < 3 && *p; ++i) {
    const char* comma = std::strchr(p, ',');
    std::string token(p, comma ? size_t(comma - p) : std::strlen(p));
    *fields[i] = std::atoi(token.c_str());
    if (!comma) break;
    p = comma + 1;
  }
  return true;
}
