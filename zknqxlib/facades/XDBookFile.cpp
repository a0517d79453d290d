#include "zknqxlib/facades/XDBookFile.h"

#include <QFile>
#include <atomic>
#include <cstring>

#include "platform/core/Strings.h"
#include "zknqxlib/ebook/CEbookBookQX.h"
#include "zknqxlib/gnu/ebook_runtime_add.h"

namespace {
std::atomic<bool> g_initialized{false};
}

XDBookFile::XDBookFile() = default;
XDBookFile::~XDBookFile() { closeInstance(); }

void XDBookFile::initialize() {
  if (!g_initialized.exchange(true)) LibraryInitialize();
}

void XDBookFile::finalize() {
  if (g_initialized.exchange(false)) LibraryFinalize();
}

bool XDBookFile::openInstanceWithPath(const QString& path) {
  if (instance_) return true;
  path_.clear();
  if (path.isEmpty()) return false;
  auto reader = std::make_unique<CEbookBookQX>();
  if (reader->Open(QFile::encodeName(path).constData()) != CEbookBookQX::RESULT_OK) {
    reader->Close();
    return false;
  }
  instance_ = std::move(reader);
  path_ = path;
  return true;
}

void XDBookFile::closeInstance() {
  if (instance_) {
    closeBodyFile();
    instance_->Close();
    instance_.reset();
  }
  path_ = QString();
}

qint64 XDBookFile::headerSize() const { return instance_ ? qint64(instance_->GetHeaderSize()) : 0; }

QString XDBookFile::bookID() const {
  if (!instance_) return QString();
  return stringFromTCHAR(instance_->GetBookInfo().bookId.c_str(), 24);
}

qint64 XDBookFile::numberOfImages() const { return instance_ ? qint64(instance_->GetPageCount()) : 0; }

QByteArray XDBookFile::imageDataForType(qint32 type) const {
  if (!instance_) return QByteArray();
  CEbookBuffer out;
  if (instance_->GetTypeImage(type, out) != 0) return QByteArray();
  return QByteArray(reinterpret_cast<const char*>(out.GetData()), qsizetype(out.GetSize()));
}

qint32 XDBookFile::openBodyFile() {
  if (instance_ && !bodyOpen_) bodyOpen_ = instance_->OpenBodyFile() == CEbookBookQX::RESULT_OK;
  return 0;
}

void XDBookFile::closeBodyFile() {
  if (instance_ && bodyOpen_) instance_->CloseBodyFile();
  bodyOpen_ = false;
}

qint32 XDBookFile::bodySize() const { return instance_ ? qint32(instance_->GetFileInfo().bodySize) : 0; }

QString XDBookFile::bodyFormat() const {
  if (!instance_) return QString();
  const CEbookFileInfo info = instance_->GetFileInfo();
  return QString::fromLatin1(info.bodyFormat, qsizetype(strnlen(info.bodyFormat, sizeof info.bodyFormat)));
}

QByteArray XDBookFile::readBodyBlockWithOffset(qint64 offset, qint64 length) const {
  if (!instance_ || !bodyOpen_ || offset < 0 || length < 0 || offset > 0xFFFFFFFFll || length > 0xFFFFFFFFll)
    return QByteArray();
  CEbookBuffer out;
  if (instance_->GetBodyBlock(uint32_t(offset), uint32_t(length), out) != 0) return QByteArray();
  return QByteArray(reinterpret_cast<const char*>(out.GetData()), qsizetype(out.GetSize()));
}

QString XDBookFile::stringFromTCHAR(const char16_t* units, qint64 length) {
  if (!units || length <= 0) return QString();
  qint64 n = 0;
  while (n < length && units[n] != 0) ++n;
  if (n == 1 && units[0] == u' ') return QString();
  return n == 0 ? QString(QLatin1String("")) : QString(reinterpret_cast<const QChar*>(units), qsizetype(n));
}

void XDBookFile::setStringToDictionary(QVariantMap& dictionary, const char16_t* units, qint64 length,
                                       const QString& key) {
  const QString s = stringFromTCHAR(units, length);
  if (!s.isNull()) dictionary.insert(key, s);
}

void XDBookFile::setLongToDictionary(QVariantMap& dictionary, const char16_t* units, qint64 length,
                                     const QString& key) {
  const QString s = stringFromTCHAR(units, length);
  if (!s.isNull()) dictionary.insert(key, QVariant(platform::integerValue(s)));
}
