#include "zknqxlib/facades/ZKNZknpreFile.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cstring>

#include "zknqxlib/ebook/CEbookBookZknPre.h"
#include "zknqxlib/gnu/ebook_runtime_add.h"

namespace {

std::atomic<bool> g_initialized{false};

template <size_t N>
QString Utf8Field(const char (&field)[N]) {
  return QString::fromUtf8(field, qsizetype(strnlen(field, N)));
}

// The ID as the reader compares it: the bytes up to the first NUL, at most 11.
QByteArray IdText(const ZKNZknpreFontID* id) {
  if (!id) return {};
  const QByteArray& data = id->data();
  return QByteArray(data.constData(), qsizetype(strnlen(data.constData(), size_t(std::min<qsizetype>(data.size(), 11)))));
}

}  // namespace

ZKNZknpreFile::ZKNZknpreFile() = default;
ZKNZknpreFile::~ZKNZknpreFile() { closeInstance(); }

void ZKNZknpreFile::libraryInitialize() {
  if (!g_initialized.exchange(true)) LibraryInitialize();
}

void ZKNZknpreFile::libraryFinalize() {
  if (g_initialized.exchange(false)) LibraryFinalize();
}

QString ZKNZknpreFile::libraryVersion() { return QString::fromLatin1(CEbookBookZknPre::GetVersion()); }

bool ZKNZknpreFile::openInstanceWithPath(const QString& path) {
  if (instance_ || path.isEmpty()) return false;
  auto reader = std::make_unique<CEbookBookZknPre>();
  const int32_t result = reader->OpenWithPath(QFile::encodeName(path).constData());
  if (result != CEbookBookZknPre::RESULT_OK && result != CEbookBookZknPre::RESULT_HEADER_NOT_JSON) {
    reader->Close();
    return false;
  }
  instance_ = std::move(reader);
  return true;
}

void ZKNZknpreFile::closeInstance() {
  if (!instance_) return;
  instance_->Close();
  instance_.reset();
}

std::shared_ptr<ZKNZknpreFileInfo> ZKNZknpreFile::getFileInfo() const {
  if (!instance_) return nullptr;
  auto info = std::make_shared<ZKNZknpreFileInfo>();
  info->thumbnailBlockValid = instance_->HasThumbnail();
  info->spineBlockValid = instance_->HasSpine();
  return info;
}

std::shared_ptr<ZKNZknpreBookInfo> ZKNZknpreFile::getBookInfo() const {
  if (!instance_) return nullptr;
  const CEbookZknPreBookInfo& b = instance_->GetBookInfo();
  auto info = std::make_shared<ZKNZknpreBookInfo>();
  info->bookName = Utf8Field(b.bookName);
  info->bookNameKana = Utf8Field(b.bookNameKana);
  info->seriesName = Utf8Field(b.seriesName);
  info->seriesNameKana = Utf8Field(b.seriesNameKana);
  info->writerName = Utf8Field(b.writerName);
  info->writerNameKana = Utf8Field(b.writerNameKana);
  info->publisherName = Utf8Field(b.publisherName);
  info->publisherNameKana = Utf8Field(b.publisherNameKana);
  info->bookClassID = Utf8Field(b.bookClassId);
  info->bookDate = Utf8Field(b.bookDate);
  info->language = Utf8Field(b.language);
  info->isbn = Utf8Field(b.isbn);
  info->redistID = Utf8Field(b.redistributionId);
  info->bookID = Utf8Field(b.bookId);
  info->stitch = Utf8Field(b.stitch);
  info->volumeTitle = Utf8Field(b.volumeTitle);
  info->volume = Utf8Field(b.volume);
  info->renderer = Utf8Field(b.renderer);
  info->totalPages = QVariant(platform::integerValue(Utf8Field(b.totalPages)));
  info->titleID = QVariant(qint32(b.titleId));
  info->resolution = QVariant(qint32(b.resolution));
  info->volumeIndex = QVariant(qint32(b.volumeIndex));
  return info;
}

QString ZKNZknpreFile::getBookComment() const {
  if (!instance_) return QString();
  CEbookBuffer comment;
  if (!instance_->GetBookComment(comment)) return QString();
  const char* text = reinterpret_cast<const char*>(comment.GetData());
  return QString::fromUtf8(text, qsizetype(strnlen(text, comment.GetSize())));
}

QString ZKNZknpreFile::getBookURLBase() const {
  std::string url;
  if (!instance_ || !instance_->GetBookURLBase(url)) return QString();
  return QString::fromStdString(url);
}

std::optional<std::vector<std::shared_ptr<ZKNZknpreFontSizeID>>> ZKNZknpreFile::getFontSizes() const {
  if (!instance_) return std::nullopt;
  std::vector<std::shared_ptr<ZKNZknpreFontSizeID>> sizes;
  for (const CEbookZknPreSizeRecord& r : instance_->GetSizeRecords())
    sizes.push_back(ZKNZknpreFontSizeID::initWithBytes(r.fontSizeId));
  if (sizes.empty()) return std::nullopt;
  std::stable_sort(sizes.begin(), sizes.end(), [](const auto& a, const auto& b) {
    return a->compareFontSizeID(*b) == platform::ComparisonResult::Ascending;
  });
  return sizes;
}

std::shared_ptr<ZKNZknpreFontID> ZKNZknpreFile::getAnyFontID() const {
  if (!instance_) return nullptr;
  const auto records = instance_->GetSizeRecords();
  if (records.empty()) return nullptr;
  return ZKNZknpreFontID::initWithBytes(records.front().fontId);
}

QString ZKNZknpreFile::getFileNameWithFontSizeID(const ZKNZknpreFontSizeID* fontSizeID) const {
  std::string name;
  if (!instance_ || !fontSizeID || !instance_->GetFileNameWithFontSizeID(IdText(fontSizeID).constData(), name))
    return QString();
  return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

QString ZKNZknpreFile::getBookIDWithFontSizeID(const ZKNZknpreFontSizeID* fontSizeID) const {
  std::string id;
  if (!instance_ || !fontSizeID || !instance_->GetBookIDWithFontSizeID(IdText(fontSizeID).constData(), id))
    return QString();
  id.resize(std::min<size_t>(std::strlen(id.c_str()), 128));
  return QString::fromLatin1(id.data(), qsizetype(id.size()));
}

qint32 ZKNZknpreFile::getPageSizeIndexWithPageBookmark(const ZKNZknprePageBookmark* bookmark,
                                                       const ZKNZknpreFontID* fontID,
                                                       const ZKNZknpreFontSizeID* fontSizeID) const {
  if (!instance_ || !bookmark || !fontID || !fontSizeID) return -1;
  const CEbookZknPrePosition position{int32_t(bookmark->xhtmlNo()), int32_t(bookmark->nodeNo()),
                                      int32_t(bookmark->charNo())};
  return instance_->GetPageSizeIndex(IdText(fontID).constData(), IdText(fontSizeID).constData(), &position);
}

QString ZKNZknpreFile::stringFromPageBookmark(const ZKNZknprePageBookmark* bookmark) const {
  if (!instance_ || !bookmark) return QString();
  const CEbookZknPrePosition position{int32_t(bookmark->xhtmlNo()), int32_t(bookmark->nodeNo()),
                                      int32_t(bookmark->charNo())};
  std::string text;
  if (!CEbookBookZknPre::MakePageBookmarkString(&position, text)) return QString();
  return QString::fromStdString(text);
}

std::shared_ptr<ZKNZknprePageBookmark> ZKNZknpreFile::pageBookmarkFromString(const QString& text) const {
  if (!instance_ || text.isNull()) return nullptr;
  CEbookZknPrePosition position{};
  if (!CEbookBookZknPre::ParsePageBookmarkString(text.toUtf8().constData(), &position)) return nullptr;
  auto bookmark = std::make_shared<ZKNZknprePageBookmark>();
  bookmark->setXhtmlNo(quint32(position.xhtml));
  bookmark->setNodeNo(quint32(position.node));
  bookmark->setCharNo(quint32(position.character));
  return bookmark;
}

QByteArray ZKNZknpreFile::imageDataForType(qint32 kind) const {
  if (!instance_) return QByteArray();
  CEbookBuffer out;
  if (instance_->GetImageData(kind, out) != 0 || out.IsEmpty()) return QByteArray();
  return QByteArray(reinterpret_cast<const char*>(out.GetData()), qsizetype(out.GetSize()));
}
