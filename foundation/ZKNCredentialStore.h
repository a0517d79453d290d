#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

// Where the account's secrets live. Reads answer nullopt for "not held";
// `ok` (when given) turns false when the store itself failed, so that a
// caller never mistakes a broken store for an empty one.
class ZKNCredentialStore {
public:
  virtual ~ZKNCredentialStore() = default;
  virtual std::optional<QString> read(const QString& account, bool* ok = nullptr) = 0;
  virtual bool write(const QString& account, const QString& secret) = 0;
  virtual bool remove(const QString& account) = 0;

  // The desktop keyring when one answers, else a file of the user's.
  static std::shared_ptr<ZKNCredentialStore> defaultStore();
};

// A property list readable by the user only ($XDG_CONFIG_HOME/zkreader/credentials.plist).
class ZKNFileCredentialStore : public ZKNCredentialStore {
public:
  explicit ZKNFileCredentialStore(QString path = defaultPath());
  static QString defaultPath();

  std::optional<QString> read(const QString& account, bool* ok = nullptr) override;
  bool write(const QString& account, const QString& secret) override;
  bool remove(const QString& account) override;

private:
  QString path_;
};

// The Secret Service through QtKeychain. Each call runs on a worker thread
// with its own event loop and is waited for, so no other completion of the
// main loop runs in the middle of a read.
class ZKNKeyringCredentialStore : public ZKNCredentialStore {
public:
  explicit ZKNKeyringCredentialStore(QString service = QStringLiteral("zkreader"), int timeoutMs = 30000);

  std::optional<QString> read(const QString& account, bool* ok = nullptr) override;
  bool write(const QString& account, const QString& secret) override;
  bool remove(const QString& account) override;

  // Whether a keyring answered at all (false once a call found no backend).
  bool isAvailable() const { return available_; }

private:
  QString service_;
  int timeoutMs_;
  bool available_ = true;
};

// The keyring first; the file once the keyring turns out to be missing.
class ZKNFallbackCredentialStore : public ZKNCredentialStore {
public:
  ZKNFallbackCredentialStore(std::shared_ptr<ZKNCredentialStore> primary, std::shared_ptr<ZKNCredentialStore> fallback,
                             std::function<bool()> primaryAvailable);

  std::optional<QString> read(const QString& account, bool* ok = nullptr) override;
  bool write(const QString& account, const QString& secret) override;
  bool remove(const QString& account) override;

private:
  ZKNCredentialStore& current();
  std::shared_ptr<ZKNCredentialStore> primary_, fallback_;
  std::function<bool()> primaryAvailable_;
};
