#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zknqxlib/ebook/CEbookBookBase.h"
#include "zknqxlib/ebook/CEbookBuffer.h"

// Fixed-width records of a zknpre book, filled from its JSON texts. Strings
// are raw UTF-8 bytes, NUL-terminated and zero-filled; a value longer than
// its field is cut so that the NUL stays.

struct CEbookZknPreBookInfo {
  uint32_t first = 0;   // first word of the block, not interpreted
  uint32_t length = 0;  // block length Y
  char bookName[512] = {}, bookNameKana[512] = {}, seriesName[512] = {}, seriesNameKana[512] = {},
       writerName[512] = {}, writerNameKana[512] = {}, publisherName[512] = {}, publisherNameKana[512] = {},
       bookClassId[512] = {};
  char bookDate[32] = {};
  char language[8] = {};
  char isbn[48] = {};
  char redistributionId[16] = {};
  char bookId[48] = {};
  char totalPages[12] = {};
  char stitch[4] = {};
  char volumeTitle[512] = {};
  char volume[64] = {};
  int32_t titleId = 0;
  int32_t resolution = 0;
  int32_t volumeIndex = 0;
  char renderer[32] = {};
};
static_assert(sizeof(CEbookZknPreBookInfo) == 5404);

struct CEbookZknPreHeader {
  char bookInfoBase[512] = {};
  char creationDate[32] = {};
  char fileNameBase[512] = {};
  char fontId[12] = {};
  char fontName[256] = {};
  char toolVersion[32] = {};
  char urlBase[512] = {};
  char ppdi[16] = {};
};
static_assert(sizeof(CEbookZknPreHeader) == 1884);

struct CEbookZknPreSizeRecord {
  char bookId[32] = {};
  char fontId[12] = {};  // the header's font ID, when there is a header record
  char fileName[512] = {};
  char fontSizeId[12] = {};
  int32_t fontSize = 0;
};
static_assert(sizeof(CEbookZknPreSizeRecord) == 572);

struct CEbookZknPreBookmark {
  int32_t xhtml = 0, node = 0, character = 0, page = 0;
};

struct CEbookZknPrePage {
  int32_t xhtmlIndex = 0, pageCount = 0, startPage = 0;
  char xhtmlName[512] = {};
};
static_assert(sizeof(CEbookZknPrePage) == 524);

struct CEbookZknPreLinkJump {
  int32_t bookPage = 0, xhtmlIndex = 0, pageNumber = 0, displayPage = 0, height = 0, width = 0, x = 0, y = 0;
};

// One rendered book of the index: one font size.
struct CEbookZknPreSize {
  CEbookZknPreSizeRecord record;
  std::vector<CEbookZknPreBookmark> bookmarks;
  std::vector<CEbookZknPrePage> pages;
  std::vector<CEbookZknPreLinkJump> linkJumps;
};

// A position in the body of a zknpre book.
struct CEbookZknPrePosition {
  int32_t xhtml = 0, node = 0, character = 0;
};

// Reader of a zknpre book ("HVQBOOK5.00"): reads everything at open, keeps
// it in memory and closes the file again.
class CEbookBookZknPre final : public CEbookBookBase {
 public:
  enum RESULT : int32_t {
    RESULT_OK = 0,
    RESULT_CANNOT_OPEN = 1,
    RESULT_READ = 2,
    RESULT_SEEK = 3,
    RESULT_MALFORMED = 4,
    RESULT_MAGIC = 5,
    RESULT_NOT_FOUND = 7,
    RESULT_HEADER_NOT_JSON = 8,
  };
  enum { FORMAT_ZKNPRE = 2 };
  enum { TYPE_THUMBNAIL = 0, TYPE_SPINE = 1, TYPE_COVER = 2, TYPE_JUMP_PICTURE = 3, TYPE_COPYRIGHT = 4 };

  static constexpr uint32_t kHeaderLength = 104;
  static constexpr uint64_t kMaxMemory = 0x200000;
  // Texts beyond these sizes are refused (the header text, the index) or cut (the comment).
  static constexpr uint64_t kMaxText = uint64_t(64) << 20;
  static constexpr uint64_t kMaxComment = uint64_t(1) << 20;
  // Memory the index tables may take; an index that needs more is refused (4).
  static constexpr uint64_t kMaxTables = uint64_t(64) << 20;

  CEbookBookZknPre();
  ~CEbookBookZknPre();
  CEbookBookZknPre(const CEbookBookZknPre&) = delete;
  CEbookBookZknPre& operator=(const CEbookBookZknPre&) = delete;

  static const char* GetVersion();

  // 0 or 8 on success; any other code leaves the object reset.
  int32_t OpenWithPath(const char* path);
  void Close();

  int32_t GetFormat() const override { return m_format; }
  const uint8_t* GetHeaderIdent() const override;
  const uint8_t* GetHeaderExt() const override;
  const uint8_t* GetHeaderExtNext() const override;

  bool IsOpen() const { return !m_memory.IsEmpty(); }
  // Header bytes 90 and 91.
  bool HasThumbnail() const;
  bool HasSpine() const;
  const CEbookZknPreBookInfo& GetBookInfo() const { return m_bookInfo; }
  // The comment buffer ("syb" + 3 bytes, the text and NULs); false when there is none.
  bool GetBookComment(CEbookBuffer& out) const;
  // "UrlBa" with its NUL; false without a header record or an empty value.
  bool GetBookURLBase(std::string& out) const;
  bool HasHeaderRecord() const { return m_hasHeader; }
  const CEbookZknPreHeader& GetHeaderRecord() const { return m_header; }
  const std::vector<CEbookZknPreSize>& GetSizes() const { return m_sizes; }
  std::vector<CEbookZknPreSizeRecord> GetSizeRecords() const;
  bool GetFileNameWithFontSizeID(const char* fontSizeId, std::string& out) const;
  bool GetBookIDWithFontSizeID(const char* fontSizeId, std::string& out) const;
  // The page of a position in the rendered book of that font and size, or -1.
  int32_t GetPageSizeIndex(const char* fontId, const char* fontSizeId, const CEbookZknPrePosition* position) const;

  // Decodes the image of the kind into a bottom-up "BM" bitmap.
  int32_t GetImageData(int kind, CEbookBuffer& out);

  static bool MakePageBookmarkString(const CEbookZknPrePosition* position, std::string& out);
  static bool ParsePageBookmarkString(const char* text, CEbookZknPrePosition* out);

 private:
  void OpenImpl(const char* path);
  void ParseBookInfo(const char* text, size_t length);
  void ParseHeader(const char* text, size_t length);
  void ParseIndex(const char* text, size_t length);

  int32_t m_format = 0;
  CEbookBuffer m_memory;  // the file from 0 to the end of the image chunk
  uint64_t m_chunk = 0;   // offset of the image chunk in the memory image
  CEbookZknPreBookInfo m_bookInfo;
  CEbookBuffer m_comment;
  CEbookZknPreHeader m_header;
  bool m_hasHeader = false;
  std::vector<CEbookZknPreSize> m_sizes;
  CEbookBuffer m_imageWork;
  CEbookBuffer m_cabWork;
  bool m_convertRunLength = true;
};
