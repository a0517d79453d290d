#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "platform/core/Strings.h"
#include "zknqxlib/facades/ZKNZknpreFontID.h"

// One font size of a zknpre book ("FoId"): 12 bytes, one hex character and zeros.
class ZKNZknpreFontSizeID : public ZKNZknpreFontID {
 public:
  using ZKNZknpreFontID::ZKNZknpreFontID;

  static std::shared_ptr<ZKNZknpreFontSizeID> initWithBytes(const char* bytes);
  static std::shared_ptr<ZKNZknpreFontSizeID> initWithData(const QByteArray& data);
  static std::shared_ptr<ZKNZknpreFontSizeID> initWithUnsignedNumber(quint64 number);
  // A one-character (ASCII) string; any other gives nil.
  static std::shared_ptr<ZKNZknpreFontSizeID> initWithString(const QString& text);

  // The first byte as a hexadecimal digit; any other byte gives 0.
  quint64 unsignedNumberValue() const;
  // Equal first bytes.
  bool isEqual(const ZKNZknpreFontSizeID& other) const;
  // Equal unsignedNumberValue.
  bool isEqualToFontSizeID(const ZKNZknpreFontSizeID& other) const;
  // The order 9, A, B, C, D, E, F, 0, 1, ..., 8.
  platform::ComparisonResult compareFontSizeID(const ZKNZknpreFontSizeID& other) const;
};
