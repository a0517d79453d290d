#include "zknqxlib/facades/ZKNZknpreFontID.h"

#include "zknqxlib/facades/ZKNZknpreFontSizeID.h"

QByteArray ZKNZknpreFontID::bytesOfNumber(quint64 number) {
  if (number > 15) return {};
  QByteArray data(kLength, '\0');
  data[0] = char(number < 10 ? '0' + number : 'A' + (number - 10));
  return data;
}

std::shared_ptr<ZKNZknpreFontID> ZKNZknpreFontID::initWithBytes(const char* bytes) {
  if (!bytes) return nullptr;
  return std::make_shared<ZKNZknpreFontID>(QByteArray(bytes, kLength));
}

std::shared_ptr<ZKNZknpreFontID> ZKNZknpreFontID::initWithData(const QByteArray& data) {
  if (data.isNull()) return nullptr;
  return std::make_shared<ZKNZknpreFontID>(data);
}

std::shared_ptr<ZKNZknpreFontID> ZKNZknpreFontID::initWithUnsignedNumber(quint64 number) {
  QByteArray data = bytesOfNumber(number);
  return data.isEmpty() ? nullptr : std::make_shared<ZKNZknpreFontID>(data);
}

QString ZKNZknpreFontID::stringValue() const {
  if (data_.isEmpty()) return QString();
  return QString(QLatin1Char(data_[0]));
}

std::shared_ptr<ZKNZknpreFontSizeID> ZKNZknpreFontSizeID::initWithBytes(const char* bytes) {
  if (!bytes) return nullptr;
  return std::make_shared<ZKNZknpreFontSizeID>(QByteArray(bytes, kLength));
}

std::shared_ptr<ZKNZknpreFontSizeID> ZKNZknpreFontSizeID::initWithData(const QByteArray& data) {
  if (data.isNull()) return nullptr;
  return std::make_shared<ZKNZknpreFontSizeID>(data);
}

std::shared_ptr<ZKNZknpreFontSizeID> ZKNZknpreFontSizeID::initWithUnsignedNumber(quint64 number) {
  QByteArray data = bytesOfNumber(number);
  return data.isEmpty() ? nullptr : std::make_shared<ZKNZknpreFontSizeID>(data);
}

std::shared_ptr<ZKNZknpreFontSizeID> ZKNZknpreFontSizeID::initWithString(const QString& text) {
  if (text.size() != 1 || text[0].unicode() > 0x7F) return nullptr;
  QByteArray data(kLength, '\0');
  data[0] = char(text[0].unicode());
  return std::make_shared<ZKNZknpreFontSizeID>(data);
}

quint64 ZKNZknpreFontSizeID::unsignedNumberValue() const {
  if (data_.isEmpty()) return 0;
  const char c = data_[0];
  if (c >= '0' && c <= '9') return quint64(c - '0');
  if (c >= 'a' && c <= 'f') return quint64(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return quint64(c - 'A' + 10);
  return 0;
}

bool ZKNZknpreFontSizeID::isEqual(const ZKNZknpreFontSizeID& other) const {
  const char a = data_.isEmpty() ? 0 : data_[0];
  const char b = other.data_.isEmpty() ? 0 : other.data_[0];
  return a == b;
}

bool ZKNZknpreFontSizeID::isEqualToFontSizeID(const ZKNZknpreFontSizeID& other) const {
  return unsignedNumberValue() == other.unsignedNumberValue();
}

platform::ComparisonResult ZKNZknpreFontSizeID::compareFontSizeID(const ZKNZknpreFontSizeID& other) const {
  auto key = [](quint64 v) { return v >= 9 ? qint64(v) - 16 : qint64(v); };
  const qint64 a = key(unsignedNumberValue()), b = key(other.unsignedNumberValue());
  if (a < b) return platform::ComparisonResult::Ascending;
  if (a > b) return platform::ComparisonResult::Descending;
  return platform::ComparisonResult::Same;
}
