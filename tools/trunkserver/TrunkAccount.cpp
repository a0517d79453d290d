/*
 * Answers the pages of one account from state held in memory, so that a client can log in, list
 * and move books, and run uploads and downloads. install() registers a handler for each page; the
 * login pages issue a session ID, and pages registered through sessionPage() want it as the first
 * field of a request. Handlers and public methods share one non-recursive mutex, and private
 * helpers such as countIn() and bookList() expect it to be held already. A transfer takes several
 * calls: the first opens a transaction and returns its ID, and the matching notify page settles
 * it.
 */
#include "tools/trunkserver/TrunkAccount.h"

#include <openssl/evp.h>

#include <algorithm>
#include <functional>
#include <cctype>
#include <chrono>
#include <thread>

#include "tools/trunkserver/TrunkServer.h"

namespace trunkserver {

namespace {

// Characters 14 to 31 of a login's "check" must equal the same positions here,
// "456789012345678901"; the first 14 only keep the offsets equal.
const std::string kTemplate = "01234567890123456789012345678901";

// Writes two lower-case hex digits a byte, high half first: 0xA3 gives "a3". login() compares
// these strings exactly, so upper-case digits from a client are refused.
std::string digestHex(const std::string& data, const EVP_MD* md) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), out, &length, md, nullptr);
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += digits[out[i] >> 4];
    hex += digits[out[i] & 15];
  }
  return hex;
}

std::string lower(std::string s) {
  // The unsigned char parameter matters: std::tolower is undefined for the negative values a plain
  // char can hold.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string ok(const std::vector<std::string>& values = {}) { return valuesReply(0, values); }

}  // namespace

std::string TrunkAccount::md5Hex(const std::string& data) { return digestHex(data, EVP_md5()); }
std::string TrunkAccount::sha1Hex(const std::string& data) { return digestHex(data, EVP_sha1()); }

TrunkAccount::TrunkAccount(Config config) : config_(std::move(config)) {
  // The list is never empty, since delete_folder.asp keeps 0 and 9999; the inserts at end() - 1
  // rely on that.
  folders_ = {{0, "Library", 0}, {9999, "Trash", 9999}};
}

// Returns the first field of that name. A missing field and an empty one both give "", so callers
// can't tell them apart.
std::string TrunkAccount::field(const Fields& fields, const std::string& name) {
  for (const auto& [n, v] : fields)
    if (n == name) return v;
  return std::string();
}

// The session ID counts only as the very first field; the same field further back is refused. The
// caller holds mutex_.
bool TrunkAccount::sessionValid(const Fields& fields) const {
  return !fields.empty() && fields.front().first == "sessionid" && sessions_.count(fields.front().second);
}

long long TrunkAccount::addFolder(const std::string& name) {
  std::lock_guard lock(mutex_);
  const long long id = nextFolder_++;
  // New folders go before the last entry, which is Trash at the start: the first one added gets ID
  // 1 and display order 1, between 0 and 9999.
  folders_.insert(folders_.end() - 1, Folder{id, name, id});
  return id;
}

// Takes samples by consecutive index: count 3 with firstIndex 10 adds sampleBook(10), (11) and
// (12). A count of zero or less adds nothing.
void TrunkAccount::addBooks(long long folderID, long long count, long long firstIndex, const std::string& changed) {
  std::lock_guard lock(mutex_);
  for (long long i = 0; i < count; ++i) {
    BookLine line = sampleBook(firstIndex + i);
    // The folder is held twice, in the line that is sent and in the Book that the filters read.
    // Whatever moves a book must set both, or lists and records disagree.
    line.folderID = folderID;
    books_.push_back(Book{line, folderID, changed});
  }
}

void TrunkAccount::addBook(long long folderID, BookLine line, const std::string& changed) {
  std::lock_guard lock(mutex_);
  line.folderID = folderID;
  books_.push_back(Book{std::move(line), folderID, changed});
}

// Only the first book with this ID changes, while setRecent() marks every match. The date is
// stored as given and decides whether a later list of changes includes the book.
bool TrunkAccount::changeBook(const std::string& bookID, long long folderID, bool readFinish, bool bookmark,
                              const std::string& changed) {
  std::lock_guard lock(mutex_);
  for (Book& b : books_)
    if (b.line.bookID == bookID) {
      b.folderID = b.line.folderID = folderID;
      b.line.readFinish = readFinish ? "1" : "0";
      b.line.hasBookmark = bookmark ? "1" : "0";
      b.changed = changed;
      return true;
    }
  return false;
}

void TrunkAccount::setRecent(const std::string& bookID, bool recent) {
  std::lock_guard lock(mutex_);
  for (Book& b : books_)
    if (b.line.bookID == bookID) b.recent = recent;
}

void TrunkAccount::addDevice(const std::string& pcid, const std::string& name, bool self) {
  std::lock_guard lock(mutex_);
  devices_.push_back(Device{pcid, name, self});
}

void TrunkAccount::addDealer(long long dealerID, const std::string& name) {
  std::lock_guard lock(mutex_);
  dealers_.emplace_back(dealerID, name);
}

void TrunkAccount::expireSessions() {
  std::lock_guard lock(mutex_);
  sessions_.clear();
}

void TrunkAccount::failNextLogin(long long status, const std::string& message) {
  std::lock_guard lock(mutex_);
  loginFailures_.emplace_back(status, message);
}

void TrunkAccount::failCall(const std::string& page, int call, long long status) {
  std::lock_guard lock(mutex_);
  // Keyed by page and call number, so a second script for the same call replaces the first. As
  // call numbers only grow, an entry for a call already made has no effect.
  callFailures_[{page, call}] = status;
}

void TrunkAccount::setZkdlLink(const std::string& sku, const std::string& link) {
  std::lock_guard lock(mutex_);
  zkdlLinks_[sku] = link;
}

void TrunkAccount::setDownloadCondition(const std::string& cipherText, const std::string& date) {
  std::lock_guard lock(mutex_);
  conditionText_ = cipherText;
  conditionDate_ = date;
}

// This and the next getters return copies made under the lock, so a caller can walk them while
// server threads go on changing the account.
std::vector<TrunkAccount::Folder> TrunkAccount::userFolders() const {
  std::lock_guard lock(mutex_);
  return folders_;
}
std::vector<TrunkAccount::Book> TrunkAccount::books() const {
  std::lock_guard lock(mutex_);
  return books_;
}
std::vector<TrunkAccount::Device> TrunkAccount::devices() const {
  std::lock_guard lock(mutex_);
  return devices_;
}
std::map<std::string, TrunkAccount::Transaction> TrunkAccount::transactions() const {
  std::lock_guard lock(mutex_);
  return transactions_;
}
std::set<std::string> TrunkAccount::liveSessions() const {
  std::lock_guard lock(mutex_);
  return sessions_;
}
int TrunkAccount::loginCount() const {
  std::lock_guard lock(mutex_);
  return logins_;
}

// Counts as bookList() filters: -2 takes the recent books, even those in the trash, -1 takes all
// outside the trash, and other IDs take their own books. It doesn't lock, because its callers hold
// mutex_ and locking again would deadlock.
long long TrunkAccount::countIn(long long folderID) const {
  long long n = 0;
  for (const Book& b : books_)
    if (folderID == -2 ? b.recent : folderID == -1 ? b.folderID != 9999 : b.folderID == folderID) ++n;
  return n;
}

std::string TrunkAccount::login(const Fields& fields, bool portal) {
  // The delay comes before the lock, so other pages are still answered while a slow login waits.
  if (config_.loginDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(config_.loginDelayMs));
  std::lock_guard lock(mutex_);
  const std::string mode = field(fields, "mode");
  const std::string check = field(fields, "check");
  // "check" is 64 characters: 14 time digits, 18 filler characters and the 32 hex digits of an MD5
  // over those first 32 plus the service key. The size test must stay first, as compare() and
  // substr() throw on a start beyond the end.
  bool signedOK = check.size() == 64 && check.compare(14, 18, kTemplate, 14, 18) == 0 &&
                  check.substr(32) == md5Hex(check.substr(0, 32) + config_.serviceKey) &&
                  (config_.checkTime.empty() || check.compare(0, 14, config_.checkTime) == 0) &&
                  field(fields, "cid") == "mac" && !field(fields, "version").empty();
  if (portal) {
    const std::string check2 = field(fields, "check2");
    // "check2" is 4 digits and 32 hex digits of an MD5 over token and device ID, 36 in all. The
    // size test guards begin() + 4 against shorter input.
    signedOK = signedOK && check2.size() == 36 &&
               std::all_of(check2.begin(), check2.begin() + 4, [](unsigned char c) { return std::isdigit(c); }) &&
               check2.substr(4) == md5Hex(field(fields, "zkntoken") + field(fields, "deviceid"));
  }
  if (!signedOK) return statusLine(1004, "bad signature");
  if (mode == "logout") {
    // Logout ends every session of the account, not just one; the request needs a valid signature
    // but no session ID.
    sessions_.clear();
    return ok();
  }
  if (mode != "login") return statusLine(1001, "bad mode");
  // Scripted failures are used up in order, one for each signed login, before the credentials are
  // looked at. A badly signed request or a logout leaves them waiting.
  if (!loginFailures_.empty()) {
    const auto [status, message] = loginFailures_.front();
    loginFailures_.erase(loginFailures_.begin());
    return statusLine(status, message);
  }
  if (portal) {
    if (field(fields, "zkntoken") != config_.portalToken || field(fields, "deviceid") != config_.portalDeviceID)
      return statusLine(1005, "token refused");
  } else if (field(fields, "email") != config_.mail || field(fields, "passwd") != sha1Hex(lower(config_.password))) {
    return statusLine(1003, "unknown account");
  }
  // Only successful logins count, and earlier sessions stay valid beside the new one.
  ++logins_;
  const std::string session = "S" + std::to_string(nextSession_++);
  sessions_.insert(session);
  std::vector<std::string> values{session, config_.userId};
  if (portal) {
    values.push_back(config_.nickname);
    if (!config_.portalAccount.empty()) values.push_back(config_.portalAccount);
  }
  return ok(values);
}

std::string TrunkAccount::folderList() const {
  // The three system folders take display orders 0 to 2 and lead the list; the user folders follow
  // in their stored order. Photo Books is always reported empty.
  std::vector<std::string> records{folderLine(-1, "All Books", countIn(-1), 0),
                                   folderLine(-2, "Recent", countIn(-2), 1), folderLine(-3, "Photo Books", 0, 2)};
  for (const Folder& f : folders_) records.push_back(folderLine(f.identifier, f.name, countIn(f.identifier), f.displayOrder));
  return countListReply(records);
}

std::string TrunkAccount::bookList(const Fields& fields) const {
  const long long folder = number(field(fields, "folderid"), -100000);
  const long long sort = number(field(fields, "sortid"), 0);
  const std::string word = field(fields, "searchword");
  const std::string since = field(fields, "synchronizedate");
  std::vector<const Book*> list;
  for (const Book& b : books_) {
    // Each branch tells which books to skip, the reverse of the test in countIn(); the two must
    // stay in step or a folder's count won't match its list.
    if (folder == -2 ? !b.recent : folder == -1 ? b.folderID == 9999 : b.folderID != folder) continue;
    // Dates of the form "yyyy/MM/dd HH:mm:ss" sort as text in time order. A book dated exactly
    // `since` is left out, and so is one with an empty date.
    if (!since.empty() && !(b.changed > since)) continue;
    if (!word.empty() && b.line.bookName.find(word) == std::string::npos) continue;
    list.push_back(&b);
  }
  auto key = [sort](const Book* b) -> const std::string& {
    // Half the sort number picks the key and an odd number means descending: 3 gives 3 / 2 = 1,
    // the writer, descending. Numbers outside 0 to 5 use the title key.
    switch ((sort >= 0 && sort <= 5 ? sort : 0) / 2) {
      case 1: return b->line.writerNameKana;
      case 2: return b->line.buyDate;
      default: return b->line.bookNameKana;
    }
  };
  const bool descending = sort % 2 == 1;
  // Being stable, the sort leaves books with equal keys in stored order, in both directions, so
  // pages fetched one after another neither repeat nor drop a book while the list is unchanged.
  std::stable_sort(list.begin(), list.end(), [&](const Book* a, const Book* b) {
    return descending ? key(b) < key(a) : key(a) < key(b);
  });
  // The total is taken before paging, so the client learns the full count even from a page without
  // rows.
  const long long total = static_cast<long long>(list.size());
  long long first = field(fields, "firstrownum").empty() ? 1 : number(field(fields, "firstrownum"), 1);
  long long last = field(fields, "lastrownum").empty() ? total : number(field(fields, "lastrownum"), total);
  // Rows count from 1 and both ends are included. With 25 books, rows 21 to 30 are cut to 21 to
  // 25, indexes 20 to 24; a first row beyond the total gives an empty page.
  first = std::max(first, 1LL);
  last = std::min(last, total);
  std::vector<std::string> records;
  for (long long row = first; row <= last; ++row) records.push_back(pagingLine(list[static_cast<size_t>(row - 1)]->line));
  return pagingListReply(std::to_string(total), "", records);
}

// The handlers capture `this`, so the account must outlive the server's use of them. Logins bypass
// sessionPage() because they have no session yet, and login() takes the lock itself.
void TrunkAccount::install(TrunkServer& server) {
  server.setPage("trunk_connect.asp", [this](const LoggedRequest& r) { return login(r.fields, false); });
  server.setPage("trunk_connect_portal.asp", [this](const LoggedRequest& r) { return login(r.fields, true); });

  // Answers registered here run with mutex_ held. They must not call public methods that lock,
  // such as addFolder() or books(), which would deadlock; hence create_folder.asp repeats the
  // insertion.
  auto page = [this, &server](const std::string& name, std::function<std::string(const Fields&)> answer) {
    sessionPage(server, name, std::move(answer));
  };
  page("update_session.asp", [](const Fields&) { return ok(); });
  page("get_folderlist.asp", [this](const Fields& f) {
    // With "cnttype" 1 the system folders are left out and only the user folders are sent.
    if (field(f, "cnttype") == "1") {
      std::vector<std::string> records;
      for (const Folder& folder : folders_)
        records.push_back(folderLine(folder.identifier, folder.name, countIn(folder.identifier), folder.displayOrder));
      return countListReply(records);
    }
    return folderList();
  });
  page("create_folder.asp", [this](const Fields& f) {
    const long long id = nextFolder_++;
    folders_.insert(folders_.end() - 1, Folder{id, field(f, "name"), id});
    return ok({std::to_string(id)});
  });
  page("rename_folder.asp", [this](const Fields& f) {
    for (Folder& folder : folders_)
      if (folder.identifier == number(field(f, "folderid"), -100000)) {
        folder.name = field(f, "name");
        return ok();
      }
    return statusLine(1010, "no such folder");
  });
  page("delete_folder.asp", [this](const Fields& f) {
    const long long id = number(field(f, "folderid"), -100000);
    if (id == 0 || id == 9999) return statusLine(1010, "folder kept");
    const auto it = std::find_if(folders_.begin(), folders_.end(), [id](const Folder& x) { return x.identifier == id; });
    if (it == folders_.end()) return statusLine(1010, "no such folder");
    folders_.erase(it);
    // Books of a deleted folder go back to the library, not to the trash.
    for (Book& b : books_)
      if (b.folderID == id) b.folderID = b.line.folderID = 0;
    return ok();
  });
  page("move_folders.asp", [this](const Fields& f) {
    const long long a = number(field(f, "folderid1"), -100000), b = number(field(f, "folderid2"), -100000);
    auto find = [this](long long id) {
      return std::find_if(folders_.begin(), folders_.end(), [id](const Folder& x) { return x.identifier == id; });
    };
    const auto ia = find(a), ib = find(b);
    if (ia == folders_.end() || ib == folders_.end()) return statusLine(1010, "no such folder");
    // Swapping the orders first and then the whole entries leaves each position with its old
    // order: A(1), B(2) becomes B(1), A(2).
    std::swap(ia->displayOrder, ib->displayOrder);
    std::iter_swap(ia, ib);
    return ok();
  });
  page("get_booklist_paging_search.asp", [this](const Fields& f) { return bookList(f); });
  page("move_books.asp", [this](const Fields& f) {
    const long long target = number(field(f, "folderid"), -100000);
    const auto ids = splitTabs(field(f, "bookidlist"));
    // The count is checked before anything moves, so a mismatch changes no book. IDs that match no
    // book are passed over.
    if (static_cast<long long>(ids.size()) != number(field(f, "booknum"), -1)) return statusLine(1011, "bad count");
    for (Book& b : books_)
      if (std::find(ids.begin(), ids.end(), b.line.bookID) != ids.end()) b.folderID = b.line.folderID = target;
    return ok();
  });
  page("delete_books.asp", [this](const Fields& f) {
    // Type "0" erases the trash for good and ignores the ID list; any other type only moves the
    // listed books to the trash.
    if (field(f, "deletetype") == "0") {
      std::erase_if(books_, [](const Book& b) { return b.folderID == 9999; });
      return ok();
    }
    const auto ids = splitTabs(field(f, "bookidlist"));
    if (static_cast<long long>(ids.size()) != number(field(f, "booknum"), -1) ||
        splitTabs(field(f, "langidlist")).size() != ids.size())
      return statusLine(1011, "bad count");
    for (Book& b : books_)
      if (std::find(ids.begin(), ids.end(), b.line.bookID) != ids.end()) b.folderID = b.line.folderID = 9999;
    return ok();
  });
  page("get_devicelist.asp", [this](const Fields&) {
    std::vector<std::string> records;
    for (const Device& d : devices_) records.push_back(d.pcid + "\t" + d.name + "\t" + (d.self ? "self" : "other"));
    return countListReply(records);
  });
  page("regist_device.asp", [this](const Fields& f) {
    for (Device& d : devices_)
      if (d.self) return statusLine(1012, "already registered");
    devices_.push_back(Device{"PC" + std::to_string(devices_.size() + 1), field(f, "name"), true});
    return ok();
  });
  page("remove_device.asp", [this](const Fields& f) {
    const auto n = std::erase_if(devices_, [&](const Device& d) { return d.pcid == field(f, "pcid"); });
    return n ? ok() : statusLine(1013, "no such device");
  });
  page("rename_device.asp", [this](const Fields& f) {
    for (Device& d : devices_)
      if (d.pcid == field(f, "pcid")) {
        d.name = field(f, "name");
        return ok();
      }
    return statusLine(1013, "no such device");
  });
  page("get_btobshoplist.asp", [this](const Fields&) {
    std::vector<std::string> records;
    for (const auto& [id, name] : dealers_) records.push_back(std::to_string(id) + "\t" + name);
    return countListReply(records);
  });
  page("regist_revuser.asp", [](const Fields&) { return ok(); });
  // Opens an upload without listing the book yet. sampleBook(0) fills the fields that the request
  // doesn't carry, and the title also serves as the kana title, which is the default sort key.
  page("upload_book.asp", [this](const Fields& f) {
    const std::string proc = "P" + std::to_string(nextProc_++);
    Transaction upload{"upload", field(f, "bookid"), "open", {}};
    upload.uploaded = sampleBook(0);
    upload.uploaded.bookID = field(f, "bookid");
    upload.uploaded.bookName = field(f, "title");
    upload.uploaded.bookNameKana = field(f, "title");
    upload.uploaded.fileName = field(f, "zkn");
    upload.uploaded.buyDate = field(f, "bbdate");
    upload.uploaded.titleID = 0;
    upload.uploaded.volumeIndex = 0;
    upload.uploaded.volumeTitle.clear();
    upload.uploaded.folderID = number(field(f, "folderid"), 0);
    transactions_[proc] = upload;
    return ok({proc});
  });
  page("upload_book_notify.asp", [this](const Fields& f) {
    const auto it = transactions_.find(field(f, "procid"));
    if (it == transactions_.end() || it->second.kind != "upload") return statusLine(1014, "no such transaction");
    it->second.state = "commit";
    // The book is the trunk room's from now on, where it was sent.
    if (!bookWithID(it->second.bookID)) {
      const BookLine& line = it->second.uploaded;
      // The empty date keeps the new book out of lists of changes since a date; full lists show
      // it.
      books_.push_back(Book{line, line.folderID, ""});
    }
    return ok();
  });
  page("download_book.asp", [this](const Fields& f) {
    // Uploads and downloads draw from one counter, so their IDs never collide in transactions_.
    const std::string proc = "P" + std::to_string(nextProc_++);
    transactions_[proc] = Transaction{"download", field(f, "bookid"), "open", {}};
    if (conditionText_.empty()) return ok({proc});
    return ok({proc, conditionText_, conditionDate_});
  });
  // Turns a transaction ID into the book's name and file address. Without a file base the address
  // is made up and the book needn't exist; with one it must. The base has to end in "/", since the
  // book ID is appended directly.
  auto describe = [this](const Fields& f) {
    const auto it = transactions_.find(field(f, "procid"));
    if (it == transactions_.end()) return valuesReply(1014, {"Error", "no such transaction"}, "failed");
    if (config_.fileBaseURL.empty())
      return ok({"Book " + it->second.bookID, "0a0b", "https://127.0.0.1/files/" + it->second.bookID});
    const Book* book = bookWithID(it->second.bookID);
    if (!book) return valuesReply(1014, {"Error", "no such book"}, "failed");
    return ok(
        {book->line.bookName, "0a0b", config_.fileBaseURL + book->line.bookID + "/" + book->line.fileName});
  };
  page("download_zknx.asp", describe);
  page("download_zknpre.asp", describe);
  page("photobook/download_zknx.asp", [](const Fields& f) {
    return ok({"Photo " + field(f, "bookid"), "", "https://127.0.0.1/photo/" + field(f, "bookid")});
  });
  page("download_book_notify.asp", [this](const Fields& f) {
    // This page reads "procID" with a capital D, unlike the others; names are compared exactly, so
    // "procid" here would find no transaction.
    const auto it = transactions_.find(field(f, "procID"));
    const std::string mode = field(f, "mode");
    if (it == transactions_.end() || it->second.kind != "download" || (mode != "commit" && mode != "rollback"))
      return statusLine(1014, "no such transaction");
    it->second.state = mode;
    return ok();
  });
  page("download_zkdl.asp", [this](const Fields& f) {
    const std::string sku = field(f, "sku");
    const auto it = zkdlLinks_.find(sku);
    // An SKU without a stored link still succeeds, with a link made from the SKU itself.
    return ok({it != zkdlLinks_.end() ? it->second : "zkdl://127.0.0.1/" + sku});
  });

  // Pages without a session.
  server.setPage("get_synchronize_status.asp", [this](const LoggedRequest& r) {
    // Pages set directly on the server don't pass through sessionPage(), so this one takes the
    // lock itself.
    std::lock_guard lock(mutex_);
    return ok({availableModes_.count(field(r.fields, "mode")) ? "OK" : "NG"});
  });
  server.setPage("get_readerversion.asp", [this](const LoggedRequest&) {
    return ok({config_.newestReader, config_.oldestReader, "https://127.0.0.1/reader"});
  });
  server.setPage("trunk_service_info.asp", [](const LoggedRequest&) { return statusLine(0); });
  installSync(server);
}

void TrunkAccount::sessionPage(TrunkServer& server, const std::string& name,
                               std::function<std::string(const Fields&)> answer, bool json) {
  // Name and answer are captured by value because the handler runs long after this call has
  // returned.
  server.setPage(name, [this, name, answer, json](const LoggedRequest& r) {
    std::lock_guard lock(mutex_);
    if (!sessionValid(r.fields)) return json ? jsonReply(1002, "session expired") : statusLine(1002, "session expired");
    // Counted after the session check, so expired calls don't use up numbers, but scripted
    // failures do. With failCall(page, 1, status) the first valid call succeeds, the second fails
    // without running the answer, and the third succeeds.
    const int call = calls_[name]++;
    if (auto it = callFailures_.find({name, call}); it != callFailures_.end())
      return json ? jsonReply(it->second, "scripted failure") : statusLine(it->second, "scripted failure");
    return answer(r.fields);
  });
}

}  // namespace trunkserver
