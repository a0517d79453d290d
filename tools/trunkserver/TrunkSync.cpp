// The reading-state, synchronisation and book-information pages.
#include <algorithm>
#include <cstdio>

#include "tools/trunkserver/TrunkAccount.h"
#include "tools/trunkserver/TrunkCipher.h"
#include "tools/trunkserver/TrunkServer.h"

namespace trunkserver {

namespace {

std::string ok(const std::vector<std::string>& values = {}) { return valuesReply(0, values); }

std::string joinTabs(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? "\t" : "") + parts[i];
  return out;
}

// {"titleData":{"status":{...},<members>}}: the store's JSON pages keep their data beside the status.
std::string titleDataReply(const std::string& members) {
  std::string out = "{\"titleData\":{\"status\":{\"statusCode\":0,\"statusName\":\"OK\"}";
  if (!members.empty()) out += "," + members;
  return out + "}}";
}

std::string seriesBookJson(const BookLine& b, long long sku) {
  return "{\"titleBookBookID\":" + jsonString(b.bookID) + ",\"titleBookName\":" + jsonString(b.bookName) +
         ",\"titleBookAuthorName\":" + jsonString(b.writerName) + ",\"titleBookSaleFlag\":1" +
         ",\"titleBookThumb\":" + jsonString(b.thumbnailURL) + ",\"titleBookSKU\":" + std::to_string(sku) +
         ",\"titleBookTachiyomiSKU\":0,\"titleBookBought\":1,\"titleBookTrunkDeleteFlag\":0" +
         ",\"titleBookTachiyomiBookID\":\"\",\"titleBookBrowserSpecialFlag\":0}";
}

}  // namespace

void TrunkAccount::setCondition(const std::string& bookID, const Condition& condition) {
  std::lock_guard lock(mutex_);
  conditions_[bookID] = condition;
}

void TrunkAccount::setCurrentBook(const std::string& bookID, const std::string& name, const std::string& date) {
  std::lock_guard lock(mutex_);
  currentBook_[0] = bookID;
  currentBook_[1] = name;
  currentBook_[2] = date;
}

void TrunkAccount::setSynchronizeStatus(const std::string& mode, bool available) {
  std::lock_guard lock(mutex_);
  if (available)
    availableModes_.insert(mode);
  else
    availableModes_.erase(mode);
}

void TrunkAccount::setSeriesMembers(const std::string& bookID, const std::string& members) {
  std::lock_guard lock(mutex_);
  seriesMembers_[bookID] = members;
}

void TrunkAccount::setNextBookMembers(const std::string& bookID, const std::string& members) {
  std::lock_guard lock(mutex_);
  nextBookMembers_[bookID] = members;
}

std::map<std::string, TrunkAccount::Condition> TrunkAccount::conditions() const {
  std::lock_guard lock(mutex_);
  return conditions_;
}

std::vector<std::vector<std::string>> TrunkAccount::integrationActions() const {
  std::lock_guard lock(mutex_);
  return integrationActions_;
}

const TrunkAccount::Book* TrunkAccount::bookWithID(const std::string& bookID) const {
  for (const Book& b : books_)
    if (b.line.bookID == bookID) return &b;
  return nullptr;
}

std::string TrunkAccount::conditionReply(const Fields& f) const {
  const auto it = conditions_.find(field(f, "bookid"));
  // Only a state newer than the client's date is sent ("" asks for any).
  if (it == conditions_.end() || (!field(f, "conditionmoddate").empty() && it->second.date <= field(f, "conditionmoddate")))
    return ok({"0", ""});
  std::vector<std::string> values{std::to_string(it->second.nodes.size()), it->second.date};
  for (const auto& [number, text] : it->second.nodes)
    values.push_back(std::to_string(number) + "\t" + bookDataEncrypt(text, config_.bookDataKey));
  return ok(values);
}

std::string TrunkAccount::updateCondition(const Fields& f) {
  const auto numbers = splitTabs(field(f, "readnolist"));
  const auto texts = splitTabs(field(f, "conditionnodelist"));
  if (numbers.empty() || numbers.size() != texts.size()) return statusLine(1011, "bad count");
  Condition next = conditions_[field(f, "bookid")];
  for (size_t i = 0; i < numbers.size(); ++i) {
    std::string plain;
    const long long number = trunkserver::number(numbers[i], -1);
    if (number < 1 || !bookDataDecrypt(texts[i], config_.bookDataKey, &plain))
      return statusLine(1015, "bad node");
    next.nodes[number] = plain;
  }
  char date[32];
  std::snprintf(date, sizeof date, "2027/01/01 00:%02lld:%02lld", (nextConditionDate_ / 60) % 60,
                nextConditionDate_ % 60);
  ++nextConditionDate_;
  next.date = date;
  conditions_[field(f, "bookid")] = next;
  return ok({date});
}

std::string TrunkAccount::seriesMembers(const std::string& bookID) const {
  if (const auto it = seriesMembers_.find(bookID); it != seriesMembers_.end()) return it->second;
  const Book* book = bookWithID(bookID);
  if (!book) return "\"titleInfo\":{},\"titleBooks\":{\"titleBook\":[]}";
  std::vector<const Book*> volumes;
  for (const Book& b : books_)
    if (b.line.titleID == book->line.titleID) volumes.push_back(&b);
  std::stable_sort(volumes.begin(), volumes.end(),
                   [](const Book* a, const Book* b) { return a->line.volumeIndex < b->line.volumeIndex; });
  std::string list;
  for (size_t i = 0; i < volumes.size(); ++i)
    list += (i ? "," : "") + seriesBookJson(volumes[i]->line, 1000 + static_cast<long long>(i));
  return "\"titleInfo\":{\"titleID\":" + std::to_string(book->line.titleID) +
         ",\"titleName\":" + jsonString(book->line.volumeTitle) + "},\"thisBook\":" + seriesBookJson(book->line, 999) +
         ",\"titleBooks\":{\"titleBook\":[" + list + "]}";
}

void TrunkAccount::installSync(TrunkServer& server) {
  sessionPage(server, "get_condition.asp", [this](const Fields& f) { return conditionReply(f); });
  sessionPage(server, "update_condition.asp", [this](const Fields& f) { return updateCondition(f); });
  sessionPage(server, "get_current_book.asp", [this](const Fields&) {
    return ok({currentBook_[0], currentBook_[1], currentBook_[2]});
  });
  // The book IDs the account does not hold.
  auto missing = [this](const Fields& f) {
    const auto ids = splitTabs(field(f, "bookidlist"));
    std::vector<std::string> gone;
    for (const std::string& id : ids)
      if (!bookWithID(id)) gone.push_back(id);
    return countListReply(gone);
  };
  sessionPage(server, "synchronize_from_local.asp", [this, missing](const Fields& f) {
    const auto ids = splitTabs(field(f, "bookidlist"));
    if (static_cast<long long>(ids.size()) != number(field(f, "booknum"), -1) ||
        splitTabs(field(f, "langidlist")).size() != ids.size())
      return statusLine(1011, "bad count");
    return config_.ownsReportedBooks ? countListReply({}) : missing(f);
  });
  sessionPage(server, "synchronize_from_integration.asp", [this, missing](const Fields& f) {
    const auto ids = splitTabs(field(f, "bookidlist"));
    const auto actions = splitTabs(field(f, "actionflaglist"));
    if (static_cast<long long>(ids.size()) != number(field(f, "booknum"), -1) ||
        splitTabs(field(f, "folderidlist")).size() != ids.size() || actions.size() != ids.size())
      return statusLine(1011, "bad count");
    integrationActions_.push_back(actions);
    return config_.ownsReportedBooks ? countListReply({}) : missing(f);
  });
  // "1" when the client's count differs from the folder's (or it sent none).
  sessionPage(server, "synchronize_folder.asp", [this](const Fields& f) {
    const long long folder = number(field(f, "folderid"), -100000);
    const std::string count = field(f, "booknum");
    const bool changed = count.empty() || number(count, -1) != countIn(folder);
    return ok({changed ? "1" : "0"});
  });
  sessionPage(server, "get_storage_folder.asp", [this](const Fields& f) {
    const auto ids = splitTabs(field(f, "bookidlist"));
    if (static_cast<long long>(ids.size()) != number(field(f, "booknum"), -1)) return statusLine(1011, "bad count");
    std::vector<std::string> folders;
    for (const std::string& id : ids) {
      const Book* b = bookWithID(id);
      folders.push_back(b ? std::to_string(b->folderID) : "0");
    }
    return ok({joinTabs(folders)});
  });
  sessionPage(server, "get_bookinfo.asp", [this](const Fields& f) {
    const Book* b = bookWithID(field(f, "bookid"));
    if (!b) return statusLine(1016, "no such book");
    return ok({"1", b->line.bookName, "About " + b->line.bookName});
  });
  sessionPage(server, "photobook/get_bookinfo.asp", [](const Fields& f) {
    return ok({"2", "Photo book " + field(f, "bookid")});
  });
  server.setPage("json/get_bookinfo.asp", [this](const LoggedRequest& r) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> lines;
    for (const std::string& id : splitTabs(field(r.fields, "bookidlist")))
      if (const Book* b = bookWithID(id)) lines.push_back(joinTabs({b->line.bookID, b->line.bookName, b->line.writerName}));
    return ok(lines);
  });
  sessionPage(
      server, "json/get_nextbookinfo.asp",
      [this](const Fields& f) {
        if (const auto it = nextBookMembers_.find(field(f, "bookid")); it != nextBookMembers_.end())
          return titleDataReply(it->second);
        const Book* book = bookWithID(field(f, "bookid"));
        if (!book) return titleDataReply("");
        for (const Book& b : books_)
          if (b.line.titleID == book->line.titleID && b.line.volumeIndex == book->line.volumeIndex + 1)
            return titleDataReply("\"nextBook\":" + seriesBookJson(b.line, 2000));
        return titleDataReply("");
      },
      true);
  sessionPage(
      server, "json/get_ecbookinfo.asp", [this](const Fields& f) { return titleDataReply(seriesMembers(field(f, "bookid"))); },
      true);
}

}  // namespace trunkserver
