#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "platform/core/Geometry.h"
#include "platform/graphics/Image.h"

class ZKNCredentialStore;
struct ZKWaveInfo;
namespace platform {
class UserDefaults;
}

inline const QString ZKPreferencesBookmarkNameChangedNotification =
    QStringLiteral("preferences bookmark name changed notification");
inline const QString ZKPreferencesLoupeSizeChangedNotification =
    QStringLiteral("preferences loupe size changed notification");
inline const QString ZKPreferencesScaleAmountChangedNotification =
    QStringLiteral("preferences scale amount changed notification");

// The user-defaults key of the key string that enciphered credentials of
// earlier versions were stored under; the default is the one they used.
inline const QString ZKPreferencesCredentialKey = QStringLiteral("ZK credential key");
inline const QString ZKPreferencesCredentialKeyDefault = QStringLiteral("wexdoprituhan");

// The application's preferences over the user defaults ("ZK ..." keys), the
// account credentials and the bookmark-ribbon pictures and page-turn sounds.
// Main thread only.
class ZKPreferences {
public:
  static ZKPreferences& sharedPreferences();

  // `resourceDirectory` holds the built-in "bookmark_*" pictures and "*.wav"
  // sounds; user-made pictures go to `customBookmarkDirectory`.
  ZKPreferences(platform::UserDefaults& defaults, QString resourceDirectory, QString customBookmarkDirectory,
                std::shared_ptr<ZKNCredentialStore> credentials);
  ~ZKPreferences();
  ZKPreferences(const ZKPreferences&) = delete;
  ZKPreferences& operator=(const ZKPreferences&) = delete;

  // --- typed access -----------------------------------------------------------
  bool containsObjectForKey(const QString& key) const;
  QVariant objectForKey(const QString& key) const;
  // The stored value as it is (no conversion).
  QVariant stringForKey(const QString& key) const;
  bool boolForKey(const QString& key) const;
  qint64 integerForKey(const QString& key) const;
  float floatForKey(const QString& key) const;
  platform::Rect rectForKey(const QString& key) const;

  // An invalid value removes the key.
  void setObject(const QVariant& value, const QString& key);
  // Always writes; true when the value differs from the one read before.
  bool setBool(bool value, const QString& key);
  // Write only on a change; true when written.
  bool setInteger(qint64 value, const QString& key);
  bool setFloat(float value, const QString& key);
  // Always writes (null removes); true when the value changed.
  bool setString(const QString& value, const QString& key);
  void setRect(const platform::Rect& rect, const QString& key);

  bool setBoolIfNotExist(bool value, const QString& key);
  bool setIntegerIfNotExist(qint64 value, const QString& key);
  bool setFloatIfNotExist(float value, const QString& key);
  bool setStringIfNotExist(const QString& value, const QString& key);

  // --- named preferences ------------------------------------------------------
  QString bookmarkName();
  void setBookmarkName(const QString& name);
  bool tooltip() const;
  void setTooltip(bool v);
  qint64 language() const;
  void setLanguage(qint64 v);
  qint64 loupeSize() const;
  void setLoupeSize(qint64 v);
  qint64 scaleAmount() const;
  void setScaleAmount(qint64 v);
  qint64 autoDuration() const;
  void setAutoDuration(qint64 v);
  bool autoLoop() const;
  void setAutoLoop(bool v);
  bool autoPlaySound() const;
  void setAutoPlaySound(bool v);
  QString autoSoundFilePath() const;
  void setAutoSoundFilePath(const QString& v);
  bool imagePreview() const;
  void setImagePreview(bool v);
  QString registeredDeviceName() const;
  void setRegisteredDeviceName(const QString& v);
  QVariant recentDocuments() const;
  void setRecentDocuments(const QVariant& v);

  // The account's mail address and password; null when not held. Values of
  // earlier versions (enciphered or plain in the user defaults) move to the
  // credential store on first read and leave the user defaults only once the
  // store holds them.
  QString mailAddress();
  void setMailAddress(const QString& v);
  QString password();
  void setPassword(const QString& v);

  // --- bookmark pictures --------------------------------------------------------
  QString bookmarkPath();
  platform::Image newBookmarkImage();
  QStringList bookmarkPaths() const;
  QString customBookmarkDirectoryPath() const;
  bool addCustomBookmarkWithImage(const platform::Image& image);
  // The image with every pixel equal to its top-left pixel made transparent.
  platform::Image newMaskCustomBookmakWithImage(const platform::Image& image) const;
  static bool isBookmarkNameCustom(const QString& name);
  void deleteCustomBookmark(const QString& name);

  // --- page-turn sounds ---------------------------------------------------------
  QStringList builtinAutoPlaySoundFiles() const;
  // A readable WAV file shorter than one second.
  static bool isAcceptableAutoPlayFile(const QString& path);
  // The chunk headers of a WAV file; not valid when it can't be read.
  static ZKWaveInfo waveInfoOfFile(const QString& path);

private:
  QString firstBuiltinBookmarkName() const;
  QStringList resourceEntries() const;
  QString credential(const QString& account, const QString& encipheredKey, const QString& plainKey);
  void setCredential(const QString& account, const QString& encipheredKey, const QString& plainKey,
                     const QString& value);
  QString credentialKeyString() const;
  void synchronize();

  platform::UserDefaults& defaults_;
  QString resourceDirectory_;
  QString customBookmarkDirectory_;
  std::shared_ptr<ZKNCredentialStore> credentials_;
};
