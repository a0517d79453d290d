#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Error.h"

// What the library asks of the trunk room: its folder records, the connected
// session and the folder and book requests that the library's folder and
// book operations send. The cloud layer provides the concrete classes and
// installs its manager; without one nothing is connected.
//
// Every completion receives the reply's message text (or null) and an error
// (null on success), on the main loop.

class ZKNTrunkFolder {
public:
  virtual ~ZKNTrunkFolder() = default;
  virtual qint32 identifier() const = 0;
  virtual QString name() const = 0;
  // The server's count of the folder's books.
  virtual quint64 bookCount() const = 0;
  virtual quint64 numberOfBooks() const = 0;
  virtual qint64 displayOrder() const = 0;
};

using ZKNTrunkFolderList = std::vector<std::shared_ptr<ZKNTrunkFolder>>;

class ZKNTrunkroom {
public:
  using MessageCompletion = std::function<void(const QString& message, const platform::Error& error)>;
  using FoldersCompletion =
      std::function<void(const ZKNTrunkFolderList& folders, const QString& message, const platform::Error& error)>;

  virtual ~ZKNTrunkroom() = default;

  // The current folder of that number in the trunk room's own list, or none.
  virtual std::shared_ptr<ZKNTrunkFolder> folderWithIdentifier(qint32 identifier) const = 0;

  virtual void createFolderWithName(
      const QString& name,
      std::function<void(qint32 identifier, qint64 displayOrder, const QString& message, const platform::Error& error)>
          completion) = 0;
  virtual void renameFolder(qint32 identifier, const QString& name, MessageCompletion completion) = 0;
  virtual void removeFolder(qint32 identifier, MessageCompletion completion) = 0;
  virtual void moveFolder(qint32 identifier, qint64 toIndex, MessageCompletion completion) = 0;

  // The folder list of a move or delete reply, or none on an error.
  virtual void moveBooks(const QStringList& bookIDs, qint32 folderID, FoldersCompletion completion) = 0;
  virtual void removeBooks(const QStringList& bookIDs, FoldersCompletion completion) = 0;
};

class ZKNTrunkManager {
public:
  virtual ~ZKNTrunkManager() = default;

  // The installed manager, or none.
  static std::shared_ptr<ZKNTrunkManager> sharedManager() { return installed(); }
  static void setSharedManager(std::shared_ptr<ZKNTrunkManager> manager) { installed() = std::move(manager); }

  // The live session, or none.
  virtual std::shared_ptr<ZKNTrunkroom> connectedTrunkroom() const = 0;
  virtual bool hasLoginParameters() const = 0;

private:
  static std::shared_ptr<ZKNTrunkManager>& installed() {
    static std::shared_ptr<ZKNTrunkManager> manager;
    return manager;
  }
};

// The connected trunk room of the installed manager, or none.
inline std::shared_ptr<ZKNTrunkroom> ZKNConnectedTrunkroom() {
  auto manager = ZKNTrunkManager::sharedManager();
  return manager ? manager->connectedTrunkroom() : nullptr;
}
