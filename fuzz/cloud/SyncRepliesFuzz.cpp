// Reads arbitrary bytes as the reading-state, storage-folder, current-book
// and series replies. Node texts are also enciphered first, so that the
// deciphering path is reached and must give back what was sent.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstddef>
#include <cstdint>

#include "cloud/connection/ZKNTrunkReply.h"
#include "cloud/connection/ZKNTrunkSettings.h"
#include "cloud/trunkroom/ZKNBookDataCipher.h"
#include "cloud/trunkroom/ZKNTrunkSyncReplies.h"

namespace {
void check(bool ok) {
  if (!ok) __builtin_trap();
}
const QString kKey = QStringLiteral("FuzzBookKey-14");

bool installKey() {
  ZKNTrunkSettings settings;
  settings.bookDataKeyText = kKey;
  ZKNTrunkSettings::setShared(settings);
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool keyed = installKey();
  (void)keyed;
  const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const ZKNTrunkReply reply = ZKNTrunkReply::parse(body, false);
  const QStringList& values = reply.values;

  const auto condition = ZKNTrunkConditionValues::parse(values);
  check(condition.nodes.size() <= size_t(values.size()));
  for (const auto& [number, text] : condition.nodes) check(!text.isEmpty() && number <= quint64(INT64_MAX));

  // The same lines with their second fields enciphered.
  QStringList sealed = values;
  QStringList sent;
  for (qsizetype i = 2; i < sealed.size(); ++i) {
    QStringList fields = sealed.at(i).split(u'\t');
    if (fields.size() < 2) continue;
    fields[1] = ZKNBookDataEncryptString(fields.at(1));
    sealed[i] = fields.join(u'\t');
  }
  const auto opened = ZKNTrunkConditionValues::parse(sealed);
  for (const auto& [number, text] : opened.nodes) check(sealed.join(u'\n').contains(ZKNBookDataEncryptString(text)));

  const auto current = ZKNTrunkCurrentBookValues::parse(values);
  check(current.bookID.isNull() || !current.bookID.isEmpty());
  check(current.moddate.isNull() == (values.size() < 3 || values.at(2).isEmpty()));

  const QStringList folders = ZKNTrunkStorageFolders(values);
  check(folders.isEmpty() == values.isEmpty());
  const QStringList first = ZKNTrunkFirstFields(values, ZKNTrunkCountField(values));
  check(first.size() < values.size() || first.isEmpty());
  for (const QString& v : values) (void)ZKNTrunkStringBoolValue(v);

  // The series answer in JSON mode.
  const ZKNTrunkReply json = ZKNTrunkReply::parse(body, true);
  const QVariant titleBooks = json.objects.toMap().value(QStringLiteral("titleData")).toMap().value(QStringLiteral("titleBooks"));
  const QVariantList list = ZKNTrunkTitleBookList(titleBooks.toMap().value(QStringLiteral("titleBook")));
  (void)list;
  if (!values.isEmpty()) {
    const QString id = ZKNTrunkEcBookInfoBookID(values.first());
    check(id.size() == values.first().size());
  }
  return 0;
}
