#pragma once

#include <QString>

// Where the trunk room lives and the keys it shares with this application.
// None of them is built in: they come from configuration (and from tests),
// default to empty and are never logged. A key of the wrong length counts
// as none.
class ZKNTrunkSettings {
 public:
  static constexpr double DefaultTimeout = 15.0;
  static constexpr qsizetype ServiceKeyLength = 16;
  static constexpr qsizetype BookDataKeyLength = 14;

  // The addresses of the store's services ("trunk URL", "trunk service
  // URL2", "portal login URL"), without a trailing slash.
  QString trunkURL;
  QString trunkServiceURL2;
  QString portalLoginURL;
  QString serviceKeyText;
  QString bookDataKeyText;
  double timeout = DefaultTimeout;

  // The keys, or null when absent or of the wrong length (or not ASCII).
  QString serviceKey() const { return checkedKey(serviceKeyText, ServiceKeyLength); }
  QString bookDataKey() const { return checkedKey(bookDataKeyText, BookDataKeyLength); }

  // The settings in use; tests replace them.
  static ZKNTrunkSettings shared();
  static void setShared(const ZKNTrunkSettings& settings);

 private:
  static QString checkedKey(const QString& key, qsizetype length);
};
