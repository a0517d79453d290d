#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "zknqxlib/ebook/CEbookBookBase.h"
#include "zknqxlib/ebook/CEbookBuffer.h"
#include "zknqxlib/gnu/ebook_runtime_add.h"

// Book-information block, texts as stored (UTF-16, up to the first NUL).
struct CEbookBookInfo {
  std::u16string bookName, bookNameKana, seriesName, seriesNameKana, writerName, writerNameKana,
      publisherName, publisherNameKana, bookClassId, bookDate, language, isbn, redistributionId, bookId,
      totalPages, stitch;
  // Extended form only.
  std::u16string volumeTitle, volume;
  int32_t titleId = 0, resolution = 0, volumeIndex = 0;
};

struct CEbookFileInfo {
  uint8_t magic[16] = {};
  uint8_t header[104] = {};  // header bytes 20 to 123 as stored
  // Extended form only; zero otherwise.
  uint8_t flags[10] = {};  // header bytes 116 to 125
  char bodyFormat[8] = {};
  uint8_t reserved[8] = {};  // header bytes 68 to 75
  char bodyFormatVersion[16] = {};
  uint32_t bodyOffset = 0;
  uint32_t bodySize = 0;
  uint32_t addendumCount = 0;
  int32_t pageCount = 0;  // -1 when the body is not a page-image body
};

struct CEbookPageRecord {
  uint32_t imageStart = 0;  // file offset after the jump records
  uint32_t imageLength = 0;
  bool hasJumps = false;  // plain form: records read at open
  CEbookBuffer jumps;
  uint32_t itemStart = 0;
  uint32_t itemLength = 0;
  uint16_t width = 0, height = 0, xhtml = 0, node = 0, character = 0, unused = 0;
};

struct CEbookChapterRecord {
  char title[8] = {};  // Shift_JIS, NUL-padded
  uint32_t pageNumber = 0;
  int32_t pageIndex = -1;
};

// Reader of one QX book container ("ZKNQX2.00", or "HVQBOOK4.00"/"HVQBOOK4.20").
class CEbookBookQX final : public CEbookBookBase {
 public:
  enum RESULT : int32_t {
    RESULT_OK = 0,
    RESULT_CANNOT_OPEN = 1,
    RESULT_READ = 2,
    RESULT_SEEK = 3,
    RESULT_MALFORMED = 4,
    RESULT_MAGIC = 5,
    RESULT_NOT_FOUND = 7,
  };

  // Kind bits of the decode mask.
  enum { KIND_HVQ = 1, KIND_CAB = 2, KIND_JPEG = 4, KIND_BMP = 8 };

  enum { TYPE_THUMBNAIL = 0, TYPE_SPINE = 1, TYPE_COVER = 2, TYPE_JUMP_PICTURE = 3, TYPE_COPYRIGHT = 4 };

  CEbookBookQX();
  ~CEbookBookQX();
  CEbookBookQX(const CEbookBookQX&) = delete;
  CEbookBookQX& operator=(const CEbookBookQX&) = delete;

  int32_t Open(const char* path, const char* directory = nullptr);
  void Close();

  int32_t GetFormat() const override { return m_format; }
  const uint8_t* GetHeaderIdent() const override;
  const uint8_t* GetHeaderExt() const override;
  const uint8_t* GetHeaderExtNext() const override;

  static const char* GetVersion();
  CEbookFileInfo GetFileInfo() const;
  CEbookBookInfo GetBookInfo() const;
  void GetBookID(char out[128]) const;
  // kind 0 the comment, 1 the second text, 2 both.
  void GetBookCommentEx(CEbookBuffer& out, int kind = 0) const;

  uint32_t GetMaxPage() const { return m_maxPage; }
  uint32_t GetPageCount() const { return uint32_t(m_pages.size()); }
  // -1 for an index outside the pages.
  int32_t GetDisplayPageNumber(uint32_t index) const;
  const CEbookPageRecord* GetPageRecord(uint32_t index) const;
  int32_t GetPageChapterIndex(uint32_t index) const;
  int32_t GetPageJumpCount(uint32_t index) const;
  bool GetPageBookmark(uint32_t index, uint16_t* xhtml, uint16_t* node, uint16_t* character) const;
  const std::vector<CEbookChapterRecord>& GetChapters() const { return m_chapters; }

  int32_t GetPageImage(uint32_t index, CEbookBuffer& out);
  int32_t DecodePageImage(uint32_t index, const uint8_t* item, uint32_t length, CEbookBuffer& out);
  int32_t GetTypeImage(int type, CEbookBuffer& out);
  int32_t GetAddendumImage(uint32_t index, CEbookBuffer& out);
  uint32_t GetAddendumCount() const { return uint32_t(m_addendumJumps.size()); }

  const CEbookBuffer& GetPageJumps(int64_t index);
  const CEbookBuffer& SetPageJumps(int64_t index, const uint8_t* item, uint32_t length);
  const CEbookBuffer& GetTypeJumps(int type) const;
  const CEbookBuffer& GetAddendumJumps(uint32_t index) const;
  bool GetJumpData(uint16_t key1, uint16_t key2, CEbookBuffer& out) const;
  bool GetAddendumJumpData(uint16_t key1, uint16_t key2, CEbookBuffer& out) const;
  int32_t HitTestJump(int64_t index, float x, float y, float viewWidth, float viewHeight);

  void SetImageDecodeMask(int32_t mask);
  void EnableMultiThread() {}

  uint32_t GetHeaderSize() const { return m_headerLength + m_indexLength; }
  int32_t OpenBodyFile();
  void CloseBodyFile();
  int32_t GetBodyBlock(uint32_t offset, uint32_t length, CEbookBuffer& out);
  bool checkBodyBlock() const;

  // Header-region length of a container prefix held in memory: 0 for no data,
  // 4 when it cannot be computed (status then holds the reason).
  static uint32_t HeaderSizeFromMemory(const uint8_t* data, uint32_t length, int32_t* status = nullptr);
  static int ProbeImageKind(const uint8_t* data, uint32_t length);

  const char* GetPath() const { return m_path.empty() ? nullptr : m_path.c_str(); }
  const char* GetDirectory() const { return m_directory.empty() ? nullptr : m_directory.c_str(); }

 private:
  struct Blocks {
    const uint8_t* header = nullptr;
    const uint8_t* info = nullptr;
    const uint8_t* comment = nullptr;
    const uint8_t* image = nullptr;
    const uint8_t* addendum = nullptr;
    const uint8_t* jump = nullptr;
    const uint8_t* addendumJump = nullptr;
    const uint8_t* chapter = nullptr;
    const uint8_t* chapterList = nullptr;
    const uint8_t* page = nullptr;
  };
  // One entry of an image table, as offsets into the header region.
  struct TableItem {
    uint16_t type;
    uint16_t jumpCount;
    uint32_t start;  // item start, from the region start
    uint32_t end;
  };

  void OpenImpl(const char* path, const char* directory);
  void ReadImageTable(const uint8_t* table, std::vector<TableItem>& items) const;
  void BuildPageTable();
  void BuildChapters();
  void DecodeImage(const uint8_t* image, uint32_t length, CEbookBuffer& out);
  void ReadFileRange(uint64_t offset, uint32_t length, CEbookBuffer& out) const;
  bool FindJumpData(const uint8_t* table, uint16_t key1, uint16_t key2, CEbookBuffer& out) const;
  uint64_t RegionOffset(const uint8_t* p) const { return uint64_t(p - m_header.GetData()); }
  bool IsExt() const { return m_format == FORMAT_EXT; }
  bool HasPageBody() const;

  int32_t m_format = FORMAT_QX;
  FILE* m_bodyFile = nullptr;
  std::string m_path;
  std::string m_directory;
  CEbookBuffer m_header;
  std::vector<CEbookPageRecord> m_pages;
  std::vector<int32_t> m_displayNumbers;
  uint32_t m_maxPage = 0;
  uint32_t m_headerLength = 0;
  Blocks m_stHdrInfo;
  uint32_t m_indexLength = 0;
  uint64_t m_fileLength = 0;
  std::vector<CEbookChapterRecord> m_chapters;
  std::map<uint32_t, CEbookBuffer> m_jumpCache;
  CEbookBufferList m_addendumJumps;
  CEbookBufferList m_typeJumps;
  std::vector<TableItem> m_typeItems;
  std::vector<TableItem> m_addendumItems;
  CEbookBuffer m_empty;
  CEbookBuffer m_index;
  CEbookBuffer m_imageWork;
  CEbookBuffer m_decodeWork;
  EbookMutex* m_mutex = nullptr;
  uint8_t m_runLengthFlag = 1;
  uint32_t m_lastWidth = 0;
  uint32_t m_lastHeight = 0;
  int32_t m_decodeMask = -1;
};
