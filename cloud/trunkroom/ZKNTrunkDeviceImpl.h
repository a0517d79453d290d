#pragma once

#include <QString>
#include <memory>

#include "library/neighbours/ZKNTrunkManager.h"

// One device of the device-list reply: identifier, name and kind, tab-separated.
class ZKNTrunkDeviceImpl : public ZKNTrunkDevice {
 public:
  // Exactly three fields, kept as they stand; anything else gives none.
  static std::shared_ptr<ZKNTrunkDeviceImpl> fromString(const QString& line);

  QString pcid() const override { return pcid_; }
  void setPcid(QString v) { pcid_ = std::move(v); }
  QString name() const override { return name_; }
  void setName(QString v) { name_ = std::move(v); }
  QString kind() const override { return kind_; }
  void setKind(QString v) { kind_ = std::move(v); }

 private:
  QString pcid_, name_, kind_;
};
