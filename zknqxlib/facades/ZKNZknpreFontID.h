#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

// The font of a zknpre book ("FoKi"): 12 bytes, one character and zeros.
// Initialisers that can answer nil are static and give a null pointer then.
class ZKNZknpreFontID {
 public:
  static constexpr int kLength = 12;

  ZKNZknpreFontID() = default;
  explicit ZKNZknpreFontID(QByteArray data) : data_(std::move(data)) {}

  // Copies 12 bytes.
  static std::shared_ptr<ZKNZknpreFontID> initWithBytes(const char* bytes);
  // Holds the data; null data gives nil.
  static std::shared_ptr<ZKNZknpreFontID> initWithData(const QByteArray& data);
  // 0-9 become "0"-"9", 10-15 "A"-"F"; other numbers give nil.
  static std::shared_ptr<ZKNZknpreFontID> initWithUnsignedNumber(quint64 number);

  // The first character of the data as text.
  QString stringValue() const;
  const QByteArray& data() const { return data_; }
  void setData(const QByteArray& data) { data_ = data; }

 protected:
  // The 12 bytes of a one-character ID, or an empty array for a number out of range.
  static QByteArray bytesOfNumber(quint64 number);

  QByteArray data_;
};
