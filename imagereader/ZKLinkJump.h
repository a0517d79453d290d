#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// The shop address of a store link on a book page: the shop's link page and
// a query naming the book, the page, the link, the device and an affiliate
// code that describes the computer and the application.
class ZKLinkJump {
 public:
  static constexpr quint64 Unset = quint64(INT64_MAX);

  ZKLinkJump();
  static ZKLinkJump linkJump() { return ZKLinkJump(); }

  const QString& bookID() const { return bookID_; }
  void setBookID(const QString& id) { bookID_ = id; }
  quint64 page() const { return page_; }
  void setPage(quint64 page) { page_ = page; }
  quint64 jumpID() const { return jumpID_; }
  void setJumpID(quint64 id) { jumpID_ = id; }
  quint64 deviceID() const { return deviceID_; }
  void setDeviceID(quint64 id) { deviceID_ = id; }
  const QString& language() const { return language_; }
  void setLanguage(const QString& language) { language_ = language; }
  const QString& affiliate() const { return affiliate_; }
  void setAffiliate(const QString& affiliate) { affiliate_ = affiliate; }

  // Null without the shop's "shop URL" text.
  QString URLString() const;
  // The address on that base: base, "?" and the parameters; null without base.
  QString URLStringWithBase(const QString& base) const;
  // The shop's number of a store link on a page (3000-5999 and the same
  // offset by 50000); none for a link into the book.
  static std::optional<quint64> storeJumpID(quint64 linkNumber);
  // The query without its "?"; null when it has no item.
  QString parametersString() const;
  bool openURL() const { return !URLString().isNull(); }

  void buildAffiliate();
  // The affiliate code of these components: each encoded with the
  // affiliate mask ("?" for a missing or unencodable one), joined by "00".
  static QString affiliateWithComponents(const QStringList& components);
  static QString osVersionString();
  static QString applicationVersionString();
  static QString modelString();
  static QString carieerString() { return {}; }
  static QString manufactureString() { return QStringLiteral("Apple"); }

 private:
  QString bookID_;
  quint64 page_ = Unset;
  quint64 jumpID_ = Unset;
  quint64 deviceID_ = 2;
  QString language_;
  QString affiliate_;
};
