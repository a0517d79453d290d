#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "cloud/connection/ZKNTrunkConnection.h"
#include "cloud/trunkroom/ZKNTrunkFolderImpl.h"
#include "cloud/trunkroom/ZKNTrunkReplyLists.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "platform/core/Date.h"
#include "platform/core/IndexPath.h"

class ZKNTrunkManagerImpl;
class ZKNTrunkStack;
class ZKNTrunkDeviceImpl;

// One logged-in session of the trunk room: its users, every request page
// (one ZKNTrunkConnection each, sent through the manager's queue) and the
// state they keep: the folder lists, the devices, and the browsing and
// searching state of the shelf. Main thread only; every completion comes
// after the call returns.
class ZKNTrunkroomImpl : public ZKNTrunkroom, public std::enable_shared_from_this<ZKNTrunkroomImpl> {
 public:
  using Folder = std::shared_ptr<ZKNTrunkFolderImpl>;
  using Folders = std::vector<Folder>;
  using Reply = std::function<void(const ZKNTrunkConnection& connection, const QString& message,
                                   const platform::Error& error)>;

  ZKNTrunkroomImpl(QString sessionID, QString baseURL, std::weak_ptr<ZKNTrunkManagerImpl> manager);

  // ---- Session fields ----
  const QString& sessionID() const { return sessionID_; }
  void updateSessionID(const QString& sessionID) { sessionID_ = sessionID; }
  const QString& baseURL() const { return baseURL_; }
  QString account() const { return account_; }
  void setAccount(QString v) { account_ = std::move(v); }
  QString userId() const { return userId_; }
  void setUserId(QString v) { userId_ = std::move(v); }
  QString nickname() const { return nickname_; }
  void setNickname(QString v) { nickname_ = std::move(v); }
  // When the last request was handed to the queue; none before the first.
  std::optional<platform::TimeInterval> lastSentDate() const { return lastSentDate_; }
  void setLastSentDate(std::optional<platform::TimeInterval> v) { lastSentDate_ = v; }

  // ---- Users ----
  void addTrunkroomObserver(const void* user) override;
  // Leaving an empty list logs the session out.
  void removeTrunkroomObserver(const void* user) override;
  bool containsTrunkroomObserver(const void* user) const override;
  qint64 numberOfTrunkObservers() const override { return static_cast<qint64>(observers_.size()); }
  std::vector<const void*> trunkObservers() const { return observers_; }

  // ---- Transport ----
  // A request of this session: "sessionid" first unless `withSession` is off.
  std::shared_ptr<ZKNTrunkConnection> makeConnection(const QString& page, qint64 priority = 1,
                                                     bool withSession = true) const;
  // Queues it; `reply` sees the connection and its outcome.
  void sendConnection(std::shared_ptr<ZKNTrunkConnection> connection, Reply reply);
  // Off the main thread with `synchronous`, sends at once and waits; else queues.
  void dispatch(std::shared_ptr<ZKNTrunkConnection> connection, bool synchronous, Reply reply);
  void updateSession(MessageCompletion completion) override;

  // ---- Folders ----
  void updateFolders(MessageCompletion completion);
  // A fresh list, not cached; answers the request's identifier.
  QString getFoldersWithIdentifier(FoldersCompletion completion);
  void getFolders(FoldersCompletion completion) override { getFoldersWithIdentifier(std::move(completion)); }
  void getUserFolders(FoldersCompletion completion) override;
  void updateFolderBookCount(bool synchronous, MessageCompletion completion) override;
  void createFolderWithName(
      const QString& name,
      std::function<void(qint32 identifier, qint64 displayOrder, const QString& message, const platform::Error& error)>
          completion) override;
  void renameFolder(qint32 identifier, const QString& name, MessageCompletion completion) override;
  void removeFolder(qint32 identifier, MessageCompletion completion) override;
  void swapFolder(qint32 identifier, qint32 toFolder, MessageCompletion completion);
  void moveFolder(qint32 identifier, quint64 from, quint64 to, MessageCompletion completion);
  void moveFolder(qint32 identifier, qint64 toIndex, MessageCompletion completion) override;

  bool isFolderUpdated() const { return allFolder_ && !userFolders_.empty(); }
  static qint64 numberOfFolderSections() { return 3; }
  qint64 numberOfFoldersInSection(qint64 section) const;
  Folder folderAtIndexPath(const platform::IndexPath& path) const;
  // Empty when the folder is not cached.
  platform::IndexPath indexPathWithFolder(const Folder& folder) const;
  Folder folderWithName(const QString& name) const;
  std::shared_ptr<ZKNTrunkFolder> folderWithIdentifier(qint32 identifier) const override { return folderImpl(identifier); }
  Folder folderImpl(qint32 identifier) const;
  Folder systemFolderWithIdentifier(qint32 identifier) const;
  Folder userFolderWithIdentifier(qint32 identifier) const;
  Folder userFolderAtIndex(qint64 index) const;
  const Folder& allFolder() const { return allFolder_; }
  const Folders& systemFolders() const { return systemFolders_; }
  const Folders& userFolders() const { return userFolders_; }
  Folder trashFolder() const { return userFolderWithIdentifier(ZKNTrunkFolderImpl::TrashFolderID); }
  quint64 numberOfAllBooks() const;
  // The user folders but the trash; empty when none.
  Folders uploadDestinationFolders() const;
  // All user folders while searching, else all but the browsing one; empty when none.
  Folders moveDestinationFolders() const;

  // ---- Browsing and searching ----
  void startBrowsingFolder(const Folder& folder, qint32 sortOrder, bool stacking);
  // Withdraws this session's own browse pages and empties the folder.
  void endBrowsingFolder();
  void browseStack(std::shared_ptr<ZKNTrunkStack> stack) { browsingStack_ = std::move(stack); }
  const Folder& browsingFolder() const { return browsingFolder_; }
  void setBrowsingFolder(Folder folder) { browsingFolder_ = std::move(folder); }
  const std::shared_ptr<ZKNTrunkStack>& browsingStack() const { return browsingStack_; }
  void startSearching(qint32 sortOrder, bool stacking);
  void updateSearchingWithText(const QString& text, qint64 paging);
  void updateSearchPagingWithText(const QString& text);
  void endSearching();
  const Folder& searchingFolder() const { return searchingFolder_; }
  const QString& searchingText() const { return searchingText_; }

  // All pages of a folder, queued at once; one completion after the last of
  // them, or at the first failure (which withdraws the rest of this load).
  void updateBooksWithFolder(qint32 folderID, qint64 paging, qint32 sortOrder, MessageCompletion completion);
  // The same, one page after the other's reply.
  void updateBooksWithFolderDelayed(qint32 folderID, qint64 paging, qint32 sortOrder, MessageCompletion completion);
  QString getBooksPaging(qint32 folderID, qint64 paging, qint64 from, qint64 to, qint32 sortOrder,
                         const QString& lastDate, const QString& word, PagingCompletion completion) override;
  using StringsCompletion =
      std::function<void(const QStringList& lines, const QString& identifier, qint32 folderID, qint64 paging,
                         qint64 from, qint64 to, const QString& message, const platform::Error& error)>;
  QString getBookStringsPaging(qint32 folderID, qint64 paging, qint64 from, qint64 to, qint32 sortOrder,
                               const QString& lastDate, const QString& word, StringsCompletion completion);
  QString getBooksWithFolder(qint32 folderID, const QString& lastDate, BooksCompletion completion);
  QString synchronizeBookListWithFolder(qint32 folderID, const QString& lastDate, BooksCompletion completion);
  void publishGetBooksPaging(qint64 from, qint64 to, qint32 sortOrder, const QString& word,
                             BooksCompletion completion) override;

  void moveBooks(const QStringList& bookIDs, qint32 folderID, FoldersCompletion completion) override;
  // Records and a folder: also takes the books out of the browsing folder.
  void moveBooks(const TrunkBooks& books, const Folder& folder, MessageCompletion completion);
  void removeBooks(const QStringList& bookIDs, FoldersCompletion completion) override;
  void emptyTrash(MessageCompletion completion);
  void publishRemoveBooks(const QStringList& bookIDs, MessageCompletion completion) override;

  // ---- Devices and dealers ----
  void updateRegisteredDevices(bool synchronous, MessageCompletion completion) override;
  void registerDevice(const QString& name, MessageCompletion completion) override;
  void unregisterDevice(const QString& pcid, MessageCompletion completion) override;
  void renameDevice(const QString& pcid, const QString& name, MessageCompletion completion) override;
  ZKNTrunkDeviceList registeredDevices() const override;
  quint64 numberOfRegisteredDevices() const { return devices_.size(); }
  std::shared_ptr<ZKNTrunkDevice> registeredDeviceAtIndex(quint64 index) const;
  bool isSelfDeviceRegistered() const override;
  void isSelfDeviceRegistered(std::function<void(bool registered)> completion) override;
  void getBtoBShopList(DealersCompletion completion) override;
  void registerReview(MessageCompletion completion) override;

  // ---- Uploads and downloads ----
  void prepareUpload(const QString& bookID, const QString& title, const QString& fileName, const QString& buyDate,
                     const QString& condition, qint32 folderID, const QString& dlType,
                     ProcessCompletion completion) override;
  void commitUpload(const QString& procID, MessageCompletion completion) override;
  void prepareDownload(const QString& bookID, PrepareBookDownloadCompletion completion) override;
  void prepareDownloadZknx(const QString& procID, PrepareDownloadCompletion completion) override;
  void prepareDownloadZknpre(const QString& procID, PrepareDownloadCompletion completion) override;
  void publishPrepareDownloadZknx(const QString& bookID, PrepareDownloadCompletion completion) override;
  void commitDownload(const QString& procID, const QString& bookID, MessageCompletion completion) override;
  void rollbackDownload(const QString& procID, MessageCompletion completion) override;
  void downloadZkdl(const QString& sku, LinkCompletion completion) override;

  // ---- Reading state, synchronisation and book information ----
  void getBookCondition(const QString& bookID, const QString& moddate, bool async,
                        ConditionCompletion completion) override;
  void updateBookCondition(const QString& bookID, const ConditionNodes& nodes, const QString& moddate, bool async,
                           ValueCompletion completion) override;
  void getCurrentBook(CurrentBookCompletion completion) override;
  void synchronizeFromLocal(const QStringList& bookIDs, qint64 priority, FieldsCompletion completion) override;
  void synchronizeFromIntegration(const QStringList& bookIDs, const QStringList& folderIDs, const QStringList& actions,
                                  const QString& lastDate, FieldsCompletion completion) override;
  QString synchronizeFolder(qint32 folderID, qint64 numberOfBooks, const QString& lastDate,
                            ChangedCompletion completion) override;
  QString getStorageFolder(const QStringList& bookIDs, FieldsCompletion completion) override;
  void getBookInfo(const QString& bookID, BookInfoCompletion completion) override;
  void cancelGetBookInfo() override;
  void getBookInfoJson(const QString& bookID, FieldsCompletion completion) override;
  void getBooksInfoJson(const QStringList& bookIDs, FieldsCompletion completion) override;
  void getNextBookInfoJson(const QString& bookID, ObjectCompletion completion) override;
  void getEcBookInfoJson(const QString& bookID, EcBookInfoCompletion completion) override;
  void publishGetBookInfo(const QString& bookID, NumberTextCompletion completion) override;
  // When "synchronize_from_local.asp" last succeeded; none before.
  std::optional<platform::TimeInterval> lastSynchronizedDate() const { return lastSynchronizedDate_; }

  static qint64 selectedShopIdentifier();

  static const QString BookListPage;

 private:
  void applyFolderList(const QStringList& values);
  void reloadThenReport(const QString& message, const platform::Error& error, MessageCompletion completion);
  void moveFolderStep(qint32 identifier, quint64 from, quint64 to, MessageCompletion completion);
  std::shared_ptr<ZKNTrunkConnection> bookListConnection(qint32 folderID, qint32 sortOrder, qint64 from, qint64 to,
                                                         qint64 priority) const;
  // A fresh identifier for a load of the folder's pages, or null when the
  // load ends at once (its completion then comes on the next turn).
  QString beginLoad(qint32 folderID, qint64 paging, const MessageCompletion& completion);
  void loadDelayedPage(qint32 folderID, qint64 paging, qint32 sortOrder, qint64 index, qint64 count,
                       const QString& token, MessageCompletion completion);
  void refreshBrowsingStack();
  void cancelOwn(const QStringList& identifiers);
  void describeBookFile(const QString& page, const QString& field, const QString& value, bool readXError,
                        PrepareDownloadCompletion completion);
  void deviceChange(std::shared_ptr<ZKNTrunkConnection> connection, MessageCompletion completion);
  void notifyDownload(const QString& procID, const QString& mode, MessageCompletion completion);
  std::shared_ptr<ZKNTrunkConnection> bookInfoConnection(const QStringList& bookIDs) const;
  std::shared_ptr<ZKNTrunkConnection> shopConnection(const QString& page, const QString& bookID) const;

  std::weak_ptr<ZKNTrunkManagerImpl> manager_;
  std::vector<const void*> observers_;
  Folder allFolder_;
  Folders systemFolders_;
  Folders userFolders_;
  std::vector<std::shared_ptr<ZKNTrunkDeviceImpl>> devices_;
  QString sessionID_, baseURL_, account_, userId_, nickname_;
  Folder browsingFolder_;
  std::shared_ptr<ZKNTrunkStack> browsingStack_;
  Folder searchingFolder_;
  QString searchingText_;
  std::optional<platform::TimeInterval> lastSentDate_;
  std::optional<platform::TimeInterval> lastSynchronizedDate_;
  // The identifiers of this session's own browse and search requests.
  QStringList browseTokens_, searchTokens_;
};
