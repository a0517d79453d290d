#pragma once

#include <map>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tools/trunkserver/TrunkReplies.h"

namespace trunkserver {

class TrunkServer;

// One account of the trunk room behind a TrunkServer: both login legs with
// their signatures checked, sessions that can be made to expire, folders,
// books in the six sort orders, devices, dealers and transfer transactions.
// Every page but the logins and the session-less ones answers 1002 for an
// unknown session ID. Thread-safe: the server answers on its own threads.
class TrunkAccount {
 public:
  struct Config {
    std::string serviceKey;  // 16 characters, as the client's settings
    std::string mail = "reader@example.com";
    std::string password = "Secret-Pass";  // checked as SHA-1 of its lower case
    std::string portalToken = "portal-token";
    std::string portalDeviceID = "portal-device";
    // The 14 time digits "check" must carry; empty accepts any time.
    std::string checkTime;
    std::string userId = "U100";
    std::string nickname = "Nick";
    std::string portalAccount;  // sent as the fourth login line when set
    int loginDelayMs = 0;
    // The book-data key with which reading-state nodes travel; empty refuses them.
    std::string bookDataKey;
    // Where the book files lie: the download descriptions name
    // <fileBaseURL><book ID>/<file name>. Empty: a made-up address.
    std::string fileBaseURL;
    // "get_readerversion.asp": the newest reader and the oldest one still served.
    std::string newestReader = "1.2.3.4";
    std::string oldestReader = "1.0.0.0";
    // "synchronize_from_local.asp" and "synchronize_from_integration.asp"
    // name no book as gone: every book of the library reporting is this
    // account's (the demo's library), in the trunk room or not.
    bool ownsReportedBooks = false;
  };
  // A book's reading state as the server keeps it: its date and the plain
  // text of each node.
  struct Condition {
    std::string date;
    std::map<long long, std::string> nodes;
  };
  struct Folder {
    long long identifier;
    std::string name;
    long long displayOrder;
  };
  struct Book {
    BookLine line;
    long long folderID;
    // When the book last changed ("yyyy/MM/dd HH:mm:ss"); lists asked for
    // the changes since a date hold only later ones. Empty: never.
    std::string changed;
    bool recent = false;  // listed in the recent-buy folder -2
  };
  struct Device {
    std::string pcid, name;
    bool self;
  };
  struct Transaction {
    std::string kind;  // "upload" or "download"
    std::string bookID;
    std::string state = "open";  // "open", "commit", "rollback"
    // An upload's book as it will be listed once committed.
    BookLine uploaded;
  };

  explicit TrunkAccount(Config config);
  // Installs every page of the account on the server.
  void install(TrunkServer& server);

  // ---- Fixtures ----
  // User folders 0 (library) and 9999 (trash) exist from the start, with the
  // all-books folder -1 and the system folders -2 and -3.
  long long addFolder(const std::string& name);
  void addBooks(long long folderID, long long count, long long firstIndex = 0, const std::string& changed = "");
  void addBook(long long folderID, BookLine line, const std::string& changed = "");
  // Moves a book and sets its flags, dated `changed`; false for an unknown ID.
  bool changeBook(const std::string& bookID, long long folderID, bool readFinish, bool bookmark,
                  const std::string& changed);
  void setRecent(const std::string& bookID, bool recent);
  void addDevice(const std::string& pcid, const std::string& name, bool self);
  void addDealer(long long dealerID, const std::string& name);
  // Every session ID issued so far stops being valid.
  void expireSessions();
  // The next logins fail with this status (one a login).
  void failNextLogin(long long status, const std::string& message = "refused");
  // Call number `call` (from 0) of a session page answers `status` instead.
  void failCall(const std::string& page, int call, long long status);
  // The condition text that download_book.asp returns (already enciphered).
  void setDownloadCondition(const std::string& cipherText, const std::string& date);
  // Reading states ("get_condition.asp", "update_condition.asp"); each update
  // dates the state with the next of "2027/01/01 00:00:01", ":02", ...
  void setCondition(const std::string& bookID, const Condition& condition);
  // "get_current_book.asp": empty fields answer as empty lines.
  void setCurrentBook(const std::string& bookID, const std::string& name, const std::string& date);
  // "get_synchronize_status.asp": "OK" for these modes ("full", "run",
  // "account" and "device" from the start), "NG" for the others.
  void setSynchronizeStatus(const std::string& mode, bool available);
  // "download_zkdl.asp" answers this link for the SKU (else a made-up one).
  void setZkdlLink(const std::string& sku, const std::string& link);
  // The JSON members after "status" in "titleData" of the series answer for
  // a book (as the client sends its ID); without one the series is made of
  // the account's books of the same title.
  void setSeriesMembers(const std::string& bookID, const std::string& members);
  // The same for "json/get_nextbookinfo.asp".
  void setNextBookMembers(const std::string& bookID, const std::string& members);

  // ---- What the server holds ----
  std::vector<Folder> userFolders() const;
  std::vector<Book> books() const;
  std::vector<Device> devices() const;
  std::map<std::string, Transaction> transactions() const;
  std::map<std::string, Condition> conditions() const;
  // The action lists of each "synchronize_from_integration.asp" call.
  std::vector<std::vector<std::string>> integrationActions() const;
  std::set<std::string> liveSessions() const;
  int loginCount() const;

  static std::string md5Hex(const std::string& data);
  static std::string sha1Hex(const std::string& data);

 private:
  using Fields = std::vector<std::pair<std::string, std::string>>;
  static std::string field(const Fields& fields, const std::string& name);
  // 1002 unless "sessionid" is the first field and a live session.
  bool sessionValid(const Fields& fields) const;
  std::string login(const Fields& fields, bool portal);
  std::string folderList() const;
  std::string bookList(const Fields& fields) const;
  long long countIn(long long folderID) const;
  // A page of a session: checks the session and the scripted failures first.
  void sessionPage(TrunkServer& server, const std::string& name, std::function<std::string(const Fields&)> answer,
                   bool json = false);
  void installSync(TrunkServer& server);
  std::string conditionReply(const Fields& fields) const;
  std::string updateCondition(const Fields& fields);
  std::string seriesMembers(const std::string& bookID) const;
  const Book* bookWithID(const std::string& bookID) const;

  Config config_;
  mutable std::mutex mutex_;
  std::vector<Folder> folders_;  // user folders in display order; system ones are fixed
  std::vector<Book> books_;
  std::vector<Device> devices_;
  std::vector<std::pair<long long, std::string>> dealers_;
  std::map<std::string, Transaction> transactions_;
  std::set<std::string> sessions_;
  std::vector<std::pair<long long, std::string>> loginFailures_;
  std::string conditionText_, conditionDate_;
  std::map<std::string, Condition> conditions_;
  long long nextConditionDate_ = 1;
  std::string currentBook_[3];
  std::set<std::string> availableModes_{"full", "run", "account", "device"};
  std::map<std::string, std::string> seriesMembers_, nextBookMembers_, zkdlLinks_;
  std::vector<std::vector<std::string>> integrationActions_;
  std::map<std::string, int> calls_;
  std::map<std::pair<std::string, int>, long long> callFailures_;
  long long nextFolder_ = 1;
  long long nextSession_ = 1;
  long long nextProc_ = 1;
  int logins_ = 0;
};

}  // namespace trunkserver
