/*
 * Splits one tab-separated line into a device record.
 */
#include "cloud/trunkroom/ZKNTrunkDeviceImpl.h"


std::shared_ptr<ZKNTrunkDeviceImpl> ZKNTrunkDeviceImpl::fromString(const QString& line) {
  // Adjacent tabs give empty fields.
  const QStringList fields = line.split(u'\t');
  // A trailing tab adds an empty fourth field, so such a line is refused too.
  if (fields.size() != 3) return nullptr;
  auto device = std::make_shared<ZKNTrunkDeviceImpl>();
  device->pcid_ = fields.at(0);
  device->name_ = fields.at(1);
  device->kind_ = fields.at(2);
  return device;
}
