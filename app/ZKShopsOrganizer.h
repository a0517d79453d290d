#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <limits>
#include <optional>

namespace platform {
class UserDefaults;
}

inline const QString ZKShopsOrganizerDidUpdateShopInfosNotification =
    QStringLiteral("ZKShopsOrganizerDidUpdateShopInfosNotification;");
inline const QString ZKShopsOrganizerDidUpdateSelectedShopIdentifierNotification =
    QStringLiteral("ZKShopsOrganizerDidUpdateSelectedShopIdentifierNotification");

inline const QString ZKShopInfosKey = QStringLiteral("shopInfos");
inline const QString ZKSelectedShopIdentifierKey = QStringLiteral("selectedShopIdentifier");
inline const QString ZKAlwaysUseSelectedShopKey = QStringLiteral("alwaysUseSelectedShop");
inline const QString ZKAllowsContainTessarinShopKey = QStringLiteral("allowsContainTessarinShop");

// No shop (as a dealer ID) and not found (as an index).
inline constexpr qint64 ZKNotSet = std::numeric_limits<qint64>::max();
// The store's own web shop.
inline constexpr qint64 ZKTessarinDealerID = 1000;

// The account's partner shops: the list the server gave, the same list in
// display order (kept in the user defaults), the selected shop and the
// two switches. A shop info is {"dealerID": integer, "name": string}.
class ZKShopsOrganizer {
 public:
  static ZKShopsOrganizer& sharedOrganizer();
  // Tests give their own defaults; null takes the standard ones.
  explicit ZKShopsOrganizer(platform::UserDefaults* defaults = nullptr);

  static QVariantMap tessarinShopInfo();
  static QVariantMap shopInfo(qint64 dealerID, const QString& name);

  // Null when the key is absent.
  QVariant shopInfos() const;
  // An invalid QVariant (or a value that is not a list) removes the list.
  void setShopInfos(const QVariant& shopInfos);
  const std::optional<QVariant>& originalShopInfos() const { return original_; }
  void setOriginalShopInfos(const QVariant& shopInfos);
  bool updateOrderOfShopInfos();

  qint64 numberOfShops() const;
  // Empty when the index is not below the count.
  QVariantMap shopInfoAtIndex(quint64 index) const;
  qint64 indexOfShopInfoWithDealerID(qint64 dealerID) const;
  qint64 selectedShopIndex() const;
  qint64 selectedShopIdentifier() const;
  void setSelectedShopIdentifier(qint64 dealerID);

  bool alwaysUseSelectedShop() const;
  void setAlwaysUseSelectedShop(bool use);
  bool allowsContainTessarinShop() const;
  void setAllowsContainTessarinShop(bool allows);
  void addTessarinShop();
  bool tessarinVisibility() const;

  bool shouldExpandOtherShops() const { return expandOtherShops_; }
  void setShouldExpandOtherShops(bool expand) { expandOtherShops_ = expand; }

 private:
  platform::UserDefaults& defaults() const;
  QVariantList storedList() const;
  // Puts the store's own shop into the list by the display rule.
  void placeTessarinShop(QVariantList& list) const;

  platform::UserDefaults* defaults_;
  std::optional<QVariant> original_;
  bool expandOtherShops_ = false;
};
