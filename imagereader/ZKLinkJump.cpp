/*
 * Builds the shop address from a base text and a query of name=value items. The constructor
 * computes the affiliate code from system and application facts, and setAffiliate can replace it
 * later. URLString finds the base in a string table, and URLStringWithBase appends what
 * parametersString collects from the fields at that moment. The setters can therefore run in any
 * order before the address is asked for.
 */
#include "imagereader/ZKLinkJump.h"

#include <QStringList>

#include "foundation/ZKNEncodings.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "platform/core/Bundle.h"
#include "platform/core/SystemInfo.h"

ZKLinkJump::ZKLinkJump() { buildAffiliate(); }

QString ZKLinkJump::URLString() const {
  // Without a manager the regular table is used.
  const auto manager = ZKNTrunkManager::sharedManager();
  const QString table = manager && manager->useDevelopmentURL() ? QStringLiteral("TrunkroomDevelopment")
                                                                : QStringLiteral("Trunkroom");
  const QString key = QStringLiteral("shop URL");
  const QString base = platform::Bundle::mainBundle().localizedStringForKey(key, QString(), table);
  // The lookup answers the key itself when the table has no such text.
  return URLStringWithBase(base == key ? QString() : base);
}

QString ZKLinkJump::URLStringWithBase(const QString& base) const {
  if (base.isEmpty()) return {};
  const QString parameters = parametersString();
  return parameters.isNull() ? base : base + u'?' + parameters;
}

std::optional<quint64> ZKLinkJump::storeJumpID(quint64 j) {
  // For example, 3012 stays 3012, 53012 becomes 3012, and 6000 gives no number.
  if (j >= 3000 && j <= 5999) return j;
  if (j >= 53000 && j <= 55999) return j - 50000;
  return std::nullopt;
}

QString ZKLinkJump::parametersString() const {
  QStringList items;
  // The test is for null, not empty: an empty but non-null ID still adds "bookid=".
  if (!bookID_.isNull()) items << QStringLiteral("bookid=") + bookID_;
  if (page_ != Unset) items << QStringLiteral("page=%1").arg(page_);
  if (jumpID_ != Unset) items << QStringLiteral("jump=%1").arg(jumpID_);
  // Added unconditionally and padded to two digits: the initial 2 gives "deviceid=02".
  items << QStringLiteral("deviceid=%1").arg(deviceID_, 2, 10, QLatin1Char('0'));
  if (!language_.isNull()) items << QStringLiteral("lang=") + language_;
  if (!affiliate_.isNull()) items << QStringLiteral("affil=") + affiliate_;
  return items.join(u'&');
}

void ZKLinkJump::buildAffiliate() {
  setAffiliate(affiliateWithComponents({osVersionString(), applicationVersionString(), modelString(),
                                        carieerString(), manufactureString()}));
}

QString ZKLinkJump::affiliateWithComponents(const QStringList& components) {
  // One mask serves the whole code, the unknown mark included.
  const quint8 mask = ZKNBinHexAdditions::SHexBinMask();
  const QString unknown = ZKNBinHexAdditions::SHexBin(QStringLiteral("?"), mask);
  QStringList groups;
  for (const QString& component : components) {
    // Empty or non-ASCII text encodes to nothing; it counts as unknown.
    const QString encoded = component.isEmpty() ? QString() : ZKNBinHexAdditions::SHexBin(component, mask);
    groups << (encoded.isEmpty() ? unknown : encoded);
  }
  // A missing component still fills its place, so five components give five groups in a fixed
  // order.
  return groups.join(QStringLiteral("00"));
}

QString ZKLinkJump::osVersionString() {
  const platform::OperatingSystemVersion v = platform::SystemInfo::operatingSystemVersion();
  return QStringLiteral("%1.%2.%3").arg(v.majorVersion).arg(v.minorVersion).arg(v.patchVersion);
}

QString ZKLinkJump::applicationVersionString() {
  const QVariant version = platform::Bundle::mainBundle().objectForInfoDictionaryKey(platform::BundleVersionKey);
  // A missing version gives a null string, which the affiliate code then counts as unknown.
  return version.isValid() ? version.toString() : QString();
}

QString ZKLinkJump::modelString() { return platform::SystemInfo::machineModel(); }
