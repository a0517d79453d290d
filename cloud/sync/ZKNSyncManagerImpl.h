#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "cloud/ZKNSyncManager.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "platform/store/ManagedObjectContext.h"

class ZKNBookFolder;

// The reading-state sync and the library-level chains of the cloud layer,
// over the installed trunk manager. Unsent nodes wait in "Sync.sqlite"
// (SyncCondition: bookID, moddate, node1..node7; SyncModdate: bookID,
// moddate) in the library's root directory.
//
// Main thread only. Nothing here waits for the network: every request is
// queued, and every completion runs on a later turn of the main loop, once.
// A chain that had to log in enters the session's users with its own token
// and leaves on every ending path.
class ZKNSyncManagerImpl : public ZKNSyncManager, public std::enable_shared_from_this<ZKNSyncManagerImpl> {
  struct Token {};

 public:
  explicit ZKNSyncManagerImpl(Token);
  ~ZKNSyncManagerImpl() override;
  // Opens the store at databasePath() (no store when the library has no root directory).
  static std::shared_ptr<ZKNSyncManagerImpl> create();

  static inline const QString ConditionSyncKey = QStringLiteral("condition sync");
  static inline const QString ConditionDialogInvisibleKey = QStringLiteral("condition dialog invisible");
  static inline const QString ConditionDialogManualKey = QStringLiteral("condition dialog manual");
  static inline const QString ConditionEntity = QStringLiteral("SyncCondition");
  static inline const QString ModdateEntity = QStringLiteral("SyncModdate");
  // The trunk-room user of the account steps.
  static const void* const AccountObserverKey;

  // Null when the store could not be opened.
  const std::shared_ptr<platform::ManagedObjectContext>& objectContext() const { return objectContext_; }
  QString databasePath() const;

  // ---- Reading state ----
  void updateBookCondition(const std::shared_ptr<ZKNBook>& book, bool async,
                           UpdateConditionCompletion completion) override;
  void getBookCondition(const std::shared_ptr<ZKNBook>& book, bool async, GetConditionCompletion completion) override;
  void updateAllBooksCondition(ReplyCompletion completion) override;
  // Merges the nodes 1 to 5 into the book's one record; the newest text of each node wins.
  void storeBookCondition(const QString& bookID, const ConditionNodeList& nodes, const QString& moddate);
  void updateStoredBookConditions(bool async, ReplyCompletion completion) override;
  bool storeConditionModdate(const QString& bookID, const QString& moddate) override;
  void removeConditionModdate(const QString& bookID) override;
  void getCurrentBook(CurrentBookCompletion completion) override;

  bool isConditionSync() override;
  void setConditionSync(bool on) override;
  bool isConditionDialog() const override;
  void setConditionDialog(bool on) override;
  bool isConditionDialogAuto() const override;
  void setConditionDialogAuto(bool on) override;

  // ---- Library-level chains ----
  void syncLocal(qint64 priority, ReplyCompletion completion) override;
  void syncLocalWithBookIDs(const QStringList& bookIDs, qint64 priority, ReplyCompletion completion);
  void autoSyncRun(std::function<void(const platform::Error& error)> completion) override;
  void autoSyncAccount(const QString& account, const QString& password, AccountCompletion completion) override;
  void autoSyncAccountDevice(const QString& account, const QString& password, bool syncAvailable,
                             AccountCompletion completion);
  void autoSyncAccountSync(const QString& account, const QString& password, LogoutCompletion completion) override;
  void autoSyncDevice(const QString& pcid, DeviceCompletion completion) override;
  void removeBooks(const Books& books, ReplyCompletion completion) override;
  void removePublishBooks(const Books& books, ReplyCompletion completion) override;
  void syncFolders(std::function<void(const platform::Error& error)> completion) override;

  // This computer's name for the device list: at most 30 UTF-16 units, never
  // splitting a character.
  static QString deviceName();
  static QString deviceName(const QString& computerName);
  // The local folders the trunk room lacks (names equal by localized
  // comparison), or the folder error when there are none or too many.
  using Folders = std::vector<std::shared_ptr<ZKNBookFolder>>;
  static platform::Error foldersToCopy(const Folders& local, const ZKNTrunkFolderList& trunk, Folders* copy);

 private:
  // The session a chain works in: joined (with `user`) only when the chain had to log in.
  struct Session {
    std::shared_ptr<ZKNTrunkroom> trunkroom;
    std::shared_ptr<const int> user;
    void leave() const;
  };
  using SessionReady = std::function<void(const Session& session, const QString& message, const platform::Error& error)>;
  void withSession(bool background, qint64 priority, bool async, SessionReady ready);

  void openStore();
  void save();
  std::vector<std::shared_ptr<platform::ManagedObject>> fetch(const QString& entity, const QString& bookID);
  void updateBooksCondition(const Session& session, const Books& books, size_t index, ReplyCompletion completion);
  void sendStoredConditions(const Session& session,
                            const std::vector<std::shared_ptr<platform::ManagedObject>>& records, size_t index,
                            ReplyCompletion completion);
  void autoSyncRunSync(const Session& session, std::function<void(const platform::Error& error)> completion);
  void deviceRegistered(const QString& account, const QString& password, bool syncAvailable,
                        AccountCompletion completion);
  // Logs out, then leaves the old session's users.
  void endAccountSteps(const QString& account, const QString& password,
                       std::function<void(const QString& message, const platform::Error& error)> completion);
  using TrunkRemoval = std::function<void(ZKNTrunkroom& trunkroom, const QStringList& ids, ReplyCompletion done)>;
  void removeBooksThen(const Books& books, TrunkRemoval removal, ReplyCompletion completion);
  void syncFoldersCopy(const Session& session, Folders folders, size_t index,
                       std::function<void(const platform::Error& error)> completion);

  std::shared_ptr<platform::ManagedObjectContext> objectContext_;
};
