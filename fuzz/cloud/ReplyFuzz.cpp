// Parses arbitrary bytes as a trunk-room reply in text and in JSON mode.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "cloud/connection/ZKNTrunkReply.h"

namespace {
void check(bool ok) {
  if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const ZKNTrunkReply text = ZKNTrunkReply::parse(body, false);
  QString decoded;
  // Anything read as a status line was UTF-8 with a number in front.
  if (text.status != ZKNTrunkReply::UnreadableStatus) check(ZKNTrunkDecodeUtf8(body, &decoded));
  if (text.status <= 0) check(text.message.isEmpty());
  for (const QString& value : text.values) check(!value.contains(QStringLiteral("\r\n")));
  const ZKNTrunkReply json = ZKNTrunkReply::parse(body, true);
  check(json.values.isEmpty());
  if (json.status != ZKNTrunkReply::UnreadableStatus) check(json.objects.isValid());
  return 0;
}
