#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <memory>

class CEbookBookQX;

// The text-book side's object over one QX container whose body block holds
// a text book: identifier, body format and size, type images, and the body
// in pieces. Reader codes never reach the caller.
class XDBookFile {
 public:
  XDBookFile();
  ~XDBookFile();
  XDBookFile(const XDBookFile&) = delete;
  XDBookFile& operator=(const XDBookFile&) = delete;

  static void initialize();
  static void finalize();

  bool hasInstance() const { return instance_ != nullptr; }
  // YES at once when already open.
  bool openInstanceWithPath(const QString& path);
  void closeInstance();
  const QString& path() const { return path_; }

  qint64 headerSize() const;
  QString bookID() const;
  qint64 numberOfImages() const;
  QByteArray imageDataForType(qint32 type) const;

  // Opens the body once; answers 0.
  qint32 openBodyFile();
  void closeBodyFile();
  qint32 bodySize() const;
  QString bodyFormat() const;
  // Offset relative to the body block; nil before openBodyFile or on failure.
  QByteArray readBodyBlockWithOffset(qint64 offset, qint64 length) const;

  // Units up to the first 0 or length; nil for none or a single space.
  static QString stringFromTCHAR(const char16_t* units, qint64 length);
  static void setStringToDictionary(QVariantMap& dictionary, const char16_t* units, qint64 length, const QString& key);
  static void setLongToDictionary(QVariantMap& dictionary, const char16_t* units, qint64 length, const QString& key);

 private:
  std::unique_ptr<CEbookBookQX> instance_;
  QString path_;
  bool bodyOpen_ = false;
};
