// Reads arbitrary bytes as a trunk-room reply and its value lines as a
// login reply (both legs), a device list and a dealer list, checking the
// shapes the readers promise.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstddef>
#include <cstdint>

#include "cloud/connection/ZKNTrunkReply.h"
#include "cloud/trunkroom/ZKNTrunkDeviceImpl.h"
#include "cloud/trunkroom/ZKNTrunkReplyLists.h"

namespace {
void check(bool ok) {
  if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const ZKNTrunkReply reply = ZKNTrunkReply::parse(body, false);
  const QStringList& values = reply.values;

  for (bool portal : {false, true}) {
    const auto login = ZKNTrunkLoginValues::parse(values, portal);
    check(login.has_value() == !values.isEmpty());
    if (login) {
      check(login->sessionID == values.at(0));
      check(login->userId.isNull() == (values.size() < 2));
      check(login->nickname.isNull() == (!portal || values.size() < 3));
    }
  }

  const QStringList records = ZKNTrunkCountListRecords(values);
  check(records.size() < values.size() || records.isEmpty());
  for (const QString& line : records) {
    const auto device = ZKNTrunkDeviceImpl::fromString(line);
    check(!device == (line.count(u'\t') != 2));
    if (device) check(device->pcid().size() + device->name().size() + device->kind().size() + 2 == line.size());
  }

  const QVariantList dealers = ZKNTrunkDealers(values);
  check(dealers.size() < values.size() || dealers.isEmpty());
  for (const QVariant& dealer : dealers) {
    const QVariantMap map = dealer.toMap();
    check(map.size() == 2 && map.contains(QStringLiteral("dealerID")) && map.contains(QStringLiteral("name")));
  }
  return 0;
}
