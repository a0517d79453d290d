#include "zknqxlib/facades/ZKNZknxFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>
#include <atomic>
#include <cstring>
#include <limits>

#include "platform/core/FileManager.h"
#include "platform/core/Strings.h"
#include "zknqxlib/ebook/CEbookBookQX.h"
#include "zknqxlib/ebook/EbookBytes.h"
#include "zknqxlib/ebook/hvq/HvqTables.h"
#include "zknqxlib/gnu/ebook_runtime_add.h"

namespace {

std::atomic<bool> g_initialized{false};

// The "hidden" chapter title in Shift_JIS.
constexpr char kHiddenTitle[] = "\x94\xF1\x95\x5C\x8E\xA6";

QByteArray Bytes(const CEbookBuffer& b) {
  return QByteArray(reinterpret_cast<const char*>(b.GetData()), qsizetype(b.GetSize()));
}

QString AsciiField(const char* text, size_t width) { return QString::fromLatin1(text, qsizetype(strnlen(text, width))); }

std::optional<QVariantList> JumpList(const CEbookBuffer& records) {
  const uint32_t count = records.GetSize() / 10;
  if (count == 0) return std::nullopt;
  QVariantList list;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* r = records.GetData() + 10 * i;
    const double top = EbookU16(r), left = EbookU16(r + 2), bottom = EbookU16(r + 4), right = EbookU16(r + 6);
    QVariantMap jump;
    jump.insert(QStringLiteral("rect"), QVariant::fromValue(platform::Rect(left, top, right - left, bottom - top)));
    jump.insert(QStringLiteral("number"), QVariant(qint32(EbookU16(r + 8))));
    list.append(jump);
  }
  return list;
}

QByteArray TitleBytes(const CEbookChapterRecord& chapter) {
  return QByteArray(chapter.title, qsizetype(strnlen(chapter.title, sizeof chapter.title)));
}

}  // namespace

QString ZKNDecodeShiftJISLossy(const QByteArray& bytes) {
  QString whole = platform::decodeShiftJIS(bytes);
  if (!whole.isNull()) return whole;
  // Take the longest decodable run at each position; a byte that starts none
  // (a cut or invalid character) stands as a replacement character.
  QString out;
  qsizetype pos = 0;
  while (pos < bytes.size()) {
    qsizetype end = bytes.size();
    QString piece;
    for (; end > pos; --end) {
      piece = platform::decodeShiftJIS(bytes.mid(pos, end - pos));
      if (!piece.isNull()) break;
    }
    if (end > pos) {
      out += piece;
      pos = end;
    } else {
      out += QChar(QChar::ReplacementCharacter);
      ++pos;
    }
  }
  return out;
}

ZKNZknxFile::ZKNZknxFile() = default;
ZKNZknxFile::~ZKNZknxFile() { closeInstance(); }

void ZKNZknxFile::libraryInitialize() {
  if (g_initialized.exchange(true)) return;
  LibraryInitialize();
  installHvqTableFile(hvqTableFileCandidates());
}

QStringList ZKNZknxFile::hvqTableFileCandidates() {
  const QString name = QStringLiteral("hvq-tables.bin");
  QStringList out;
  if (const QString data = platform::FileManager::applicationSupportDirectory(); !data.isEmpty())
    out << data + QStringLiteral("/zknReader/") + name;
  if (QCoreApplication::instance())
    out << QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/zkreader/") + name);
  return out;
}

QString ZKNZknxFile::installHvqTableFile(const QStringList& candidates) {
  for (const QString& path : candidates) {
    if (!QFileInfo(path).isFile()) continue;
    if (HvqInstallTableFile(QFile::encodeName(path).constData())) return path;
    qWarning("HVQ table file %s is not %zu bytes of tables; skipped", qPrintable(path), kHvqTableFileSize);
  }
  return QString();
}

void ZKNZknxFile::libraryFinalize() {
  if (g_initialized.exchange(false)) LibraryFinalize();
}

QString ZKNZknxFile::libraryVersion() { return QString::fromLatin1(CEbookBookQX::GetVersion()); }

QString ZKNZknxFile::getBookFormatExt(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  QByteArray bytes;
  if (file.seek(76)) bytes = file.read(8);
  return QString::fromUtf8(bytes.constData(), qsizetype(strnlen(bytes.constData(), size_t(bytes.size()))));
}

qint32 ZKNZknxFile::getBookBodyBlockOffset(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || !file.seek(100)) return 0;
  const QByteArray bytes = file.read(4);
  return bytes.size() == 4 ? EbookI32(reinterpret_cast<const uint8_t*>(bytes.constData())) : 0;
}

bool ZKNZknxFile::openInstanceWithPath(const QString& path) {
  if (instance_) return true;
  if (path.isEmpty()) return false;
  auto reader = std::make_unique<CEbookBookQX>();
  if (reader->Open(QFile::encodeName(path).constData()) != CEbookBookQX::RESULT_OK) {
    reader->Close();
    return false;
  }
  instance_ = std::move(reader);
  return true;
}

void ZKNZknxFile::closeInstance() {
  if (!instance_) return;
  closeBodyFile();
  bodyBlockSize_ = 0;
  instance_->Close();
  instance_.reset();
}

void ZKNZknxFile::enableMultiThread() {
  if (instance_) instance_->EnableMultiThread();
}

std::shared_ptr<ZKNZknxFileInfo> ZKNZknxFile::getFileInfo() const {
  if (!instance_) return nullptr;
  const CEbookFileInfo f = instance_->GetFileInfo();
  auto info = std::make_shared<ZKNZknxFileInfo>();
  info->thumbnailBlockValid = f.flags[0] != 0;
  info->spineBlockValied = f.flags[1] != 0;
  info->coverBlockValid = f.flags[2] != 0;
  info->linkJumpBlockValid = f.flags[3] != 0;
  info->copyrightBlockValid = f.flags[4] != 0;
  info->addendumBlockValid = f.flags[5] == 1;
  info->navigationDocumentValid = f.flags[5] == 2;
  info->bodyFormat = QString::fromUtf8(f.bodyFormat, qsizetype(strnlen(f.bodyFormat, sizeof f.bodyFormat)));
  info->bodyFormatVersion =
      QString::fromUtf8(f.bodyFormatVersion, qsizetype(strnlen(f.bodyFormatVersion, sizeof f.bodyFormatVersion)));
  info->bodyBlockOffset = qint32(f.bodyOffset);
  info->bodyBlockSize = qint32(f.bodySize);
  info->addendumImageCount = qint32(f.addendumCount);
  info->pageCount = f.pageCount;
  return info;
}

qint32 ZKNZknxFile::getBookFormat() const { return instance_ ? instance_->GetFormat() : -1; }

bool ZKNZknxFile::isBodyFormatZkn() const {
  if (!instance_) return false;
  if (instance_->GetFormat() == 0) return true;
  auto info = getFileInfo();
  return info && info->bodyFormat.compare(QLatin1String("zkn"), Qt::CaseInsensitive) == 0;
}

QString ZKNZknxFile::getBookID() const {
  if (!instance_) return QString();
  char id[128] = {};
  instance_->GetBookID(id);
  return AsciiField(id, sizeof id);
}

QString ZKNZknxFile::stringWithCharacters(const char16_t* units, qint64 maxLength, bool allowLossy) {
  if (!units || maxLength <= 0) return QString();
  qint64 n = 0;
  while (n < maxLength && units[n] != 0) ++n;
  if (n == 1 && units[0] == u' ') return QString();
  QString s = n == 0 ? QString(QLatin1String("")) : QString(reinterpret_cast<const QChar*>(units), qsizetype(n));
  if (allowLossy) {
    // Unpaired surrogates do not survive the round trip and become U+FFFD.
    const QList<uint> ucs4 = s.toUcs4();
    QString converted = QString::fromUcs4(reinterpret_cast<const char32_t*>(ucs4.constData()), ucs4.size());
    if (converted != s) s = converted;
  }
  return s;
}

std::shared_ptr<ZKNZknxBookInfo> ZKNZknxFile::getBookInfo() const {
  if (!instance_) return nullptr;
  const CEbookBookInfo b = instance_->GetBookInfo();
  auto text = [](const std::u16string& s, qint64 units, bool lossy) {
    return stringWithCharacters(s.c_str(), units, lossy);
  };
  auto info = std::make_shared<ZKNZknxBookInfo>();
  info->bookName = text(b.bookName, 256, false);
  info->bookNameKana = text(b.bookNameKana, 256, false);
  info->seriesName = text(b.seriesName, 256, false);
  info->seriesNameKana = text(b.seriesNameKana, 256, false);
  info->writerName = text(b.writerName, 256, false);
  info->writerNameKana = text(b.writerNameKana, 256, false);
  info->publisherName = text(b.publisherName, 256, false);
  info->publisherNameKana = text(b.publisherNameKana, 256, false);
  info->bookClassID = text(b.bookClassId, 256, false);
  info->bookDate = text(b.bookDate, 16, false);
  info->language = text(b.language, 4, false);
  info->isbn = text(b.isbn, 24, false);
  info->redistID = text(b.redistributionId, 8, false);
  info->bookID = text(b.bookId, 24, false);
  info->stitch = text(b.stitch, 2, false);
  info->totalPages = QVariant(platform::integerValue(text(b.totalPages, 6, false)));
  if (getBookFormat() == 1) {
    info->volumeTitle = text(b.volumeTitle, 256, true);
    info->volume = text(b.volume, 32, true);
    info->titleID = QVariant(qint32(b.titleId));
    info->resolution = QVariant(qint32(b.resolution));
    info->volumeIndex = QVariant(qint32(b.volumeIndex));
  }
  return info;
}

QString ZKNZknxFile::getBookComment() const {
  if (!instance_) return QString();
  CEbookBuffer comment;
  instance_->GetBookCommentEx(comment, 0);
  std::u16string units(comment.GetSize() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) units[i] = char16_t(EbookU16(comment.GetData() + 2 * i));
  return stringWithCharacters(units.c_str(), qint64(units.size()), false);
}

qint32 ZKNZknxFile::getMaxPage() const { return instance_ ? qint32(instance_->GetMaxPage()) : 0; }

qint32 ZKNZknxFile::getImageCount() const { return instance_ ? qint32(instance_->GetPageCount()) : 0; }

qint32 ZKNZknxFile::displayPageNumberAtIndex(qint32 index) const {
  if (!instance_) return 0;
  if (index < 0 || uint32_t(index) >= instance_->GetPageCount()) return -1;
  return instance_->GetDisplayPageNumber(uint32_t(index));
}

std::optional<QVariantList> ZKNZknxFile::getChapters() const {
  if (!instance_ || instance_->GetChapters().empty()) return std::nullopt;
  QVariantList list;
  for (const CEbookChapterRecord& c : instance_->GetChapters()) {
    QVariantMap chapter;
    chapter.insert(QStringLiteral("title"), ZKNDecodeShiftJISLossy(TitleBytes(c)));
    chapter.insert(QStringLiteral("page"), QVariant(qint32(c.pageIndex)));
    list.append(chapter);
  }
  return list;
}

bool ZKNZknxFile::isPageElementHiddenAtIndex(qint32 index) const {
  if (!instance_ || index < 0 || uint32_t(index) >= instance_->GetPageCount()) return false;
  const int32_t chapter = instance_->GetPageChapterIndex(uint32_t(index));
  const auto& chapters = instance_->GetChapters();
  if (chapter < 0 || size_t(chapter) >= chapters.size()) return false;
  return TitleBytes(chapters[size_t(chapter)]) == QByteArray(kHiddenTitle);
}

std::shared_ptr<ZKNZknxPageInfo> ZKNZknxFile::getPageInfoAtIndex(qint32 index) const {
  if (!instance_ || index < 0) return nullptr;
  const CEbookPageRecord* page = instance_->GetPageRecord(uint32_t(index));
  if (!page) return nullptr;
  auto info = std::make_shared<ZKNZknxPageInfo>();
  info->range = {page->imageStart, page->imageLength};
  info->pageRange = {page->itemStart, page->itemLength};
  info->size = {double(page->width), double(page->height)};
  return info;
}

std::shared_ptr<ZKNZknprePageBookmark> ZKNZknxFile::getPageBookmark(qint32 index) const {
  if (!instance_) return nullptr;
  auto bookmark = std::make_shared<ZKNZknprePageBookmark>();
  uint16_t xhtml = 0, node = 0, character = 0;
  if (index >= 0 && instance_->GetPageBookmark(uint32_t(index), &xhtml, &node, &character)) {
    bookmark->setXhtmlNo(xhtml);
    bookmark->setNodeNo(node);
    bookmark->setCharNo(character);
  }
  bookmark->setPageNo(quint32(index));
  return bookmark;
}

std::optional<QVariantList> ZKNZknxFile::getJumpAtIndex(qint32 index) const {
  if (!instance_) return std::nullopt;
  return JumpList(instance_->GetPageJumps(index));
}

std::optional<QVariantList> ZKNZknxFile::getJumpWithData(const QByteArray& data, qint32 index) const {
  if (!instance_ || data.isEmpty()) return std::nullopt;
  return JumpList(instance_->SetPageJumps(index, reinterpret_cast<const uint8_t*>(data.constData()),
                                          uint32_t(std::min<qsizetype>(data.size(), std::numeric_limits<uint32_t>::max()))));
}

std::optional<QVariantList> ZKNZknxFile::getJumpForType(qint32 type) const {
  if (!instance_) return std::nullopt;
  return JumpList(instance_->GetTypeJumps(type));
}

std::optional<QVariantList> ZKNZknxFile::getAddendumJumpAtIndex(qint32 index) const {
  if (!instance_ || index < 0) return std::nullopt;
  return JumpList(instance_->GetAddendumJumps(uint32_t(index)));
}

QByteArray ZKNZknxFile::imageDataAtIndex(qint32 index) const {
  if (!instance_ || index < 0) return QByteArray();
  CEbookBuffer out;
  return instance_->GetPageImage(uint32_t(index), out) == 0 ? Bytes(out) : QByteArray();
}

bool ZKNZknxFile::verifyImageAtIndex(qint32 index) const {
  if (!instance_ || index < 0) return false;
  CEbookBuffer out;
  return instance_->GetPageImage(uint32_t(index), out) == 0;
}

QByteArray ZKNZknxFile::decodeImageDataAtIndex(qint32 index, const QByteArray& data) const {
  if (!instance_ || index < 0 || data.isEmpty() || quint64(data.size()) > std::numeric_limits<uint32_t>::max())
    return QByteArray();
  CEbookBuffer out;
  return instance_->DecodePageImage(uint32_t(index), reinterpret_cast<const uint8_t*>(data.constData()),
                                    uint32_t(data.size()), out) == 0
             ? Bytes(out)
             : QByteArray();
}

QByteArray ZKNZknxFile::imageDataForType(qint32 type) const {
  if (!instance_) return QByteArray();
  CEbookBuffer out;
  return instance_->GetTypeImage(type, out) == 0 ? Bytes(out) : QByteArray();
}

QByteArray ZKNZknxFile::addendumImageDataAtIndex(qint32 index) const {
  if (!instance_ || index < 0) return QByteArray();
  CEbookBuffer out;
  return instance_->GetAddendumImage(uint32_t(index), out) == 0 ? Bytes(out) : QByteArray();
}

void ZKNZknxFile::setImageDataAsJpeg(bool asJpeg) {
  if (instance_) instance_->SetImageDecodeMask(asJpeg ? -5 : -9);
}

qint32 ZKNZknxFile::openBodyFile() {
  if (!instance_) return 0;
  // Opened once: the reported size stays 0 for these containers, so the
  // size alone cannot tell that the file is already open.
  if (!bodyOpen_ && bodyBlockSize_ <= 0) bodyOpen_ = instance_->OpenBodyFile() == CEbookBookQX::RESULT_OK;
  return bodyBlockSize_;
}

void ZKNZknxFile::closeBodyFile() {
  if (instance_ && bodyOpen_) instance_->CloseBodyFile();
  bodyOpen_ = false;
  bodyBlockSize_ = 0;
}

QByteArray ZKNZknxFile::readBodyBlockWithOffset(qint32 offset, qint32 length) const {
  if (!instance_ || offset < 0 || length < 0) return QByteArray();
  CEbookBuffer out;
  return instance_->GetBodyBlock(uint32_t(offset), uint32_t(length), out) == 0 ? Bytes(out) : QByteArray();
}
