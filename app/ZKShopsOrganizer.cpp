/*
 * Keeps a shop list in display order in the user defaults, together with the selected shop. A new
 * server list enters through setOriginalShopInfos, is reordered by updateOrderOfShopInfos with the
 * selected shop first, and is written by setShopInfos, which also repairs the selection and posts
 * the change. Selecting a shop does not reorder the list by itself; updateOrderOfShopInfos has to
 * be called for that. The server list is held only in memory, so until it is set, that call
 * removes the stored list.
 */
#include "app/ZKShopsOrganizer.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"

namespace {

// Functions, not globals: shop infos are also made during static initialisation.
QString kDealerID() { return QStringLiteral("dealerID"); }
QString kName() { return QStringLiteral("name"); }

bool isNumber(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool:
      return true;
    default:
      return false;
  }
}

// Numbers are compared as doubles, so an integer 1000 equals a stored 1000.0, while the string
// "1000" equals neither.
bool sameValue(const QVariant& a, const QVariant& b) {
  if (isNumber(a) && isNumber(b)) return a.toDouble() == b.toDouble();
  if (isNumber(a) != isNumber(b)) return false;
  return a == b;
}

bool sameInfo(const QVariant& a, const QVariant& b) {
  const QVariantMap ma = a.toMap(), mb = b.toMap();
  if (ma.keys() != mb.keys()) return false;
  for (auto it = ma.cbegin(); it != ma.cend(); ++it)
    if (!sameValue(it.value(), mb.value(it.key()))) return false;
  return true;
}

// Order counts: the same shops in another order are a different list, which is how
// updateOrderOfShopInfos notices a move.
bool sameList(const QVariantList& a, const QVariantList& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (!sameInfo(a[i], b[i])) return false;
  return true;
}

bool containsInfo(const QVariantList& list, const QVariantMap& info) {
  for (const QVariant& v : list)
    if (sameInfo(v, info)) return true;
  return false;
}

// A dealer ID that is not a number matches nothing.
std::optional<qint64> dealerIDOf(const QVariant& info) {
  const QVariant id = info.toMap().value(kDealerID());
  if (!isNumber(id)) return std::nullopt;
  return id.toLongLong();
}

bool isList(const QVariant& v) { return v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList; }

void post(const QString& name, const ZKShopsOrganizer* organizer) {
  platform::NotificationCenter::defaultCenter().postNotificationName(name, organizer);
}

}  // namespace

ZKShopsOrganizer& ZKShopsOrganizer::sharedOrganizer() {
  static ZKShopsOrganizer organizer;
  return organizer;
}

// The pointer is not owned, so the defaults passed in have to outlive the organizer.
ZKShopsOrganizer::ZKShopsOrganizer(platform::UserDefaults* defaults) : defaults_(defaults) {}

platform::UserDefaults& ZKShopsOrganizer::defaults() const {
  return defaults_ ? *defaults_ : platform::UserDefaults::standardUserDefaults();
}

QVariantMap ZKShopsOrganizer::shopInfo(qint64 dealerID, const QString& name) {
  return {{kDealerID(), QVariant::fromValue<qint64>(dealerID)}, {kName(), name}};
}

QVariantMap ZKShopsOrganizer::tessarinShopInfo() { return shopInfo(ZKTessarinDealerID, QStringLiteral("Tessarin")); }

QVariant ZKShopsOrganizer::shopInfos() const {
  if (!defaults().containsObjectForKey(ZKShopInfosKey)) return {};
  return defaults().objectForKey(ZKShopInfosKey);
}

// A missing list and an empty one look the same here; callers that must tell them apart test
// shopInfos with isList.
QVariantList ZKShopsOrganizer::storedList() const {
  const QVariant v = shopInfos();
  return isList(v) ? v.toList() : QVariantList();
}

// An equal list returns early, with no notification and no look at the selection. Otherwise a
// selection still in the list is kept, and an unset or vanished one moves to the first shop: with
// 7 selected, a list of 5 and 9 clears the selection and then selects 5. Without a list the
// selection is cleared too.
void ZKShopsOrganizer::setShopInfos(const QVariant& shopInfos) {
  const QVariant stored = this->shopInfos();
  const bool valid = isList(shopInfos);
  if (valid && isList(stored) && sameList(shopInfos.toList(), stored.toList())) return;
  if (!valid) {
    defaults().removeObjectForKey(ZKShopInfosKey);
    setSelectedShopIdentifier(ZKNotSet);
  } else {
    const QVariantList list = shopInfos.toList();
    // Stored before the selection is checked, because indexOfShopInfoWithDealerID searches the
    // stored list.
    defaults().setObject(list, ZKShopInfosKey);
    const qint64 selected = selectedShopIdentifier();
    const std::optional<qint64> first = list.isEmpty() ? std::nullopt : dealerIDOf(list.front());
    if (selected == ZKNotSet) {
      if (first) setSelectedShopIdentifier(*first);
    } else if (indexOfShopInfoWithDealerID(selected) == ZKNotSet) {
      setSelectedShopIdentifier(ZKNotSet);
      if (first) setSelectedShopIdentifier(*first);
    }
  }
  post(ZKShopsOrganizerDidUpdateShopInfosNotification, this);
}

void ZKShopsOrganizer::setOriginalShopInfos(const QVariant& shopInfos) {
  // Holding nothing (or nil) never counts as equal, so a nil call always runs.
  if (original_ && isList(*original_) && isList(shopInfos) && sameList(original_->toList(), shopInfos.toList()))
    return;
  original_ = shopInfos;
  // An empty store takes the list as it came, which settles the selection before the ordering
  // below depends on it.
  if (storedList().isEmpty()) setShopInfos(shopInfos);
  updateOrderOfShopInfos();
}

// The selected shop goes to the front; otherwise it takes index 2, or the end of a shorter list.
// So 5, 9, 12 becomes 5, 9, 1000, 12, and 5 alone becomes 5, 1000.
void ZKShopsOrganizer::placeTessarinShop(QVariantList& list) const {
  const QVariantMap tessarin = tessarinShopInfo();
  if (containsInfo(list, tessarin)) return;
  if (selectedShopIdentifier() == ZKTessarinDealerID)
    list.prepend(tessarin);
  else if (list.size() < 3)
    list.append(tessarin);
  else
    list.insert(2, tessarin);
}

bool ZKShopsOrganizer::updateOrderOfShopInfos() {
  if (!original_ || !isList(*original_) || original_->toList().isEmpty()) {
    setShopInfos(QVariant());
    return false;
  }
  const qint64 selected = selectedShopIdentifier();
  QVariantList ordered;
  // With 9 selected, 5, 9, 12 becomes 9, 5, 12; the others keep the server's order.
  for (const QVariant& info : original_->toList()) {
    if (dealerIDOf(info) == selected)
      ordered.prepend(info);
    else
      ordered.append(info);
  }
  if (allowsContainTessarinShop()) placeTessarinShop(ordered);
  if (sameList(ordered, storedList()) && isList(shopInfos())) return false;
  setShopInfos(ordered);
  return true;
}

qint64 ZKShopsOrganizer::numberOfShops() const { return storedList().size(); }

QVariantMap ZKShopsOrganizer::shopInfoAtIndex(quint64 index) const {
  const QVariantList list = storedList();
  // ZKNotSet, as returned by a failed search, is also beyond the count and gives an empty map.
  if (index >= quint64(list.size())) return {};
  return list[qsizetype(index)].toMap();
}

qint64 ZKShopsOrganizer::indexOfShopInfoWithDealerID(qint64 dealerID) const {
  const QVariantList list = storedList();
  for (qsizetype i = 0; i < list.size(); ++i)
    if (dealerIDOf(list[i]) == dealerID) return i;
  return ZKNotSet;
}

qint64 ZKShopsOrganizer::selectedShopIndex() const { return indexOfShopInfoWithDealerID(selectedShopIdentifier()); }

qint64 ZKShopsOrganizer::selectedShopIdentifier() const {
  // The presence test keeps a stored ID of 0 apart from no selection.
  if (!defaults().containsObjectForKey(ZKSelectedShopIdentifierKey)) return ZKNotSet;
  return defaults().integerForKey(ZKSelectedShopIdentifierKey);
}

// No selection is kept as an absent key; ZKNotSet itself is not written.
void ZKShopsOrganizer::setSelectedShopIdentifier(qint64 dealerID) {
  if (dealerID == selectedShopIdentifier()) return;
  if (dealerID == ZKNotSet)
    defaults().removeObjectForKey(ZKSelectedShopIdentifierKey);
  else
    defaults().setInteger(dealerID, ZKSelectedShopIdentifierKey);
  post(ZKShopsOrganizerDidUpdateSelectedShopIdentifierNotification, this);
}

bool ZKShopsOrganizer::alwaysUseSelectedShop() const { return defaults().boolForKey(ZKAlwaysUseSelectedShopKey); }

void ZKShopsOrganizer::setAlwaysUseSelectedShop(bool use) {
  if (use != alwaysUseSelectedShop()) defaults().setBool(use, ZKAlwaysUseSelectedShopKey);
}

bool ZKShopsOrganizer::allowsContainTessarinShop() const {
  return defaults().boolForKey(ZKAllowsContainTessarinShopKey);
}

void ZKShopsOrganizer::setAllowsContainTessarinShop(bool allows) {
  if (allows == allowsContainTessarinShop()) return;
  // Written first, because addTessarinShop tests the switch again. Turning it off leaves the
  // stored list as it is until the next reordering.
  defaults().setBool(allows, ZKAllowsContainTessarinShopKey);
  if (allows) addTessarinShop();
}

void ZKShopsOrganizer::addTessarinShop() {
  if (!allowsContainTessarinShop()) return;
  // A missing list is not created, but a stored empty one does receive the shop.
  if (!isList(shopInfos())) return;
  QVariantList list = storedList();
  placeTessarinShop(list);
  if (!sameList(list, storedList())) setShopInfos(list);
}

// In 5, 1000 the shop is at index 1 and counts as visible; in 5, 9, 1000 it is at index 2 and
// needs both the switch and the expanded state.
bool ZKShopsOrganizer::tessarinVisibility() const {
  if (allowsContainTessarinShop() && shouldExpandOtherShops()) return true;
  const qint64 index = indexOfShopInfoWithDealerID(ZKTessarinDealerID);
  return index == 0 || index == 1;
}
