// Every fetch and count the library's folder, look-up and list queries make,
// checked against a brute-force filter over the same fixture, through each
// path the store has: plain SQL, unsaved changes in the context itself, in a
// parent, in a grandparent, and after reopening the file.

#include <QCollator>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <sqlite3.h>

#include "platform/store/ManagedObjectContext.h"
#include "tests/platform/store/StoreTestSupport.h"

using namespace platform;
using storetest::Library;

namespace {

// Start of "today" for the time-window folders.
constexpr double kToday = 800000000.0;
// Seven and 29 times 86400. Both are subtracted from kToday and compared with >=, so a book
// exactly on the boundary is inside the window, and one a second older is outside. The fixture
// holds both values for downloads and purchases.
constexpr double kWeek = 604800.0, kMonth = 2505600.0;

// An empty optional is written to the store as a null value, not as zero. The difference counts
// because LIB has the real trunkFolderID 0 and U1 and U2 the real type 0.
struct FolderFix {
  QString folderID;
  std::optional<int> type;
  std::optional<qint64> trunkFolderID;
};

// The position in this list is the folder's identity in the tests: BookFix::folder indexes it, and
// so do the literal 4 (U1) and 5 (U2) further down. Append new folders at the end, or adjust those
// indexes and the list of folder numbers in makeFixture.
const std::vector<FolderFix> kFolders = {
    {"LIB", 1, 0}, {"PRE", 2, {}}, {"TRASH", 3, 9999}, {"PUB", 4, -3}, {"U1", 0, 17}, {"U2", 0, 18}, {"UNTYPED", {}, {}},
};

// One expected book, held apart from the store so that the oracle never has to ask the store for a
// value. An empty optional means the attribute is absent, which the predicates treat differently
// from 0, false or an empty string.
struct BookFix {
  QString bookID;
  int folder = -1;  // index into kFolders, -1: none
  std::optional<int> state;
  std::optional<double> openedTime, downloadedTime, buyDateTime;
  std::optional<bool> flagTrial, flagReadEnd, openAfterDownload;
  std::optional<QString> downloadType, bookName, bookNameKana, writerName, writerNameKana;
  std::optional<qint64> titleID, volumeIndex;
  // The oracle breaks ties in a sort with this, so it has to be copied from the real object before
  // expected orders are computed. While it is 0 for all books, equal keys have no defined order.
  qint64 row = 0;  // filled in once inserted
};

// Deals out the values of a list by index. The step must share no factor with the list's length,
// so that each full cycle visits every value once. The list must not be empty, since its length is
// a divisor.
template <class T>
std::optional<T> pick(const std::vector<std::optional<T>>& values, int i, int step) {
  // The added i / size moves the start by one place per cycle, so two lists do not fall into step.
  // With five values and step 3, i = 0..4 gives places 0, 3, 1, 4, 2, and i = 5 gives (15 + 1) % 5
  // = 1 instead of 0 again.
  return values[size_t((i * step + i / int(values.size())) % int(values.size()))];
}

// Cycles through value lists of coprime lengths so that the combinations
// spread, then adds the hand-made edge cases.
std::vector<BookFix> makeFixture() {
  using OD = std::optional<double>;
  using OB = std::optional<bool>;
  using OS = std::optional<QString>;
  using OI = std::optional<qint64>;
  const std::vector<std::optional<int>> states = {1, 2, 3, 4, 3};
  const std::vector<std::optional<int>> folders = {-1, 0, 1, 2, 3, 4, 5, 6, 0};
  // Absent and 0.0 are both here because they part ways: "openedTime != 0.0" takes the absent one,
  // "== 0.0" does not. The repeated kToday - 100 gives equal keys, so the descending sort has to
  // fall back on the row.
  const std::vector<OD> opened = {std::nullopt, 0.0, kToday - 100, kToday - 5000, kToday + 20, 0.0, kToday - 100};
  const std::vector<OD> downloaded = {std::nullopt, kToday - kWeek, kToday - kWeek - 1, kToday - 10, 0.0, kToday + 5};
  // The values around kToday - kMonth probe the inclusive window. 12.5 and kToday - 1000 are the
  // two ends of the "buy range" case, where the first must be left out and the second kept.
  const std::vector<OD> bought = {std::nullopt, 0.0, kToday - kMonth, kToday - kMonth - 1, kToday - 1000, kToday - 1000,
                                  kToday - 3 * kMonth, kToday + 1, kToday - kMonth + 0.5, 12.5, kToday - 1000};
  const std::vector<OB> flags = {std::nullopt, false, true};
  const std::vector<OB> flags2 = {false, true, std::nullopt, false};
  const std::vector<OS> types = {QString("trunk"), std::nullopt, QString("zkdl"), QString("trunk"), QString("")};
  // The list mixes kana that differ in script, voicing or width, letters that differ in case or
  // accent, a duplicate for ties, and an empty string beside an absent one. "10" and "9" change
  // places depending on whether the collator reads digits as numbers.
  const std::vector<OS> kana = {QString::fromUtf8("あいう"), std::nullopt, QString::fromUtf8("かきく"),
                                QString::fromUtf8("がぎぐ"), QString::fromUtf8("アイウ"), QString("abc"),
                                QString("ABC"), QString::fromUtf8("Ábc"), QString(""), QString::fromUtf8("かきく"),
                                QString("b"), QString::fromUtf8("ｶｷｸ"), QString("10"), QString("9")};
  const std::vector<OS> writers = {QString::fromUtf8("さとう"), QString::fromUtf8("すずき"), std::nullopt,
                                   QString::fromUtf8("さとう"), QString("Smith"), QString("smith"), QString("")};
  const std::vector<OI> titles = {100, std::nullopt, 200, 100};
  const std::vector<OI> volumes = {1, 2, 3, std::nullopt, 2, 1, 4};
  std::vector<BookFix> books;
  for (int i = 0; i < 60; ++i) {
    BookFix b;
    b.bookID = QStringLiteral("JPN-B%1").arg(i, 3, 10, QLatin1Char('0'));
    b.state = states[size_t(i % int(states.size()))];
    // An offset that grows every nine books, as in pick, with 4 and 9 sharing no factor. The value
    // is dereferenced directly, so this list must hold no empty optional; -1 stands for no folder.
    b.folder = *folders[size_t((i * 4 + i / 9) % int(folders.size()))];
    b.openedTime = pick(opened, i, 3);
    b.downloadedTime = pick(downloaded, i, 5);
    b.buyDateTime = pick(bought, i, 7);
    b.flagTrial = pick(flags, i, 2);
    b.flagReadEnd = pick(flags2, i, 3);
    b.openAfterDownload = pick(flags, i, 1);
    b.downloadType = pick(types, i, 3);
    b.bookNameKana = pick(kana, i, 5);
    b.writerNameKana = pick(writers, i, 3);
    // The name is absent exactly when its kana is, so a book without kana gives no name to match
    // either.
    b.bookName = b.bookNameKana ? std::optional<QString>(QStringLiteral("Title ") + *b.bookNameKana) : std::nullopt;
    b.writerName = b.writerNameKana;
    b.titleID = pick(titles, i, 1);
    b.volumeIndex = pick(volumes, i, 1);
    books.push_back(b);
  }
  // A book with nothing but its ID, as a bare trunk insert makes it.
  BookFix bare;
  // Everything else stays absent and the folder stays -1. This book must pass each "not equal"
  // test and fail each "equal" and ordering test, which makes it the quickest witness of a
  // mishandled null.
  bare.bookID = "JPN-BARE";
  books.push_back(bare);
  return books;
}

// Absent values are written as null rather than skipped, so that applying a fixture over an object
// that already has values clears what the fixture does not hold. Staged depends on this when it
// replaces the older state.
void applyFolder(const std::shared_ptr<ManagedObject>& o, const FolderFix& f) {
  o->setValue(f.folderID, "folderID");
  o->setValue(f.type ? QVariant(*f.type) : QVariant(), "type");
  o->setValue(f.trunkFolderID ? QVariant(*f.trunkFolderID) : QVariant(), "trunkFolderID");
}

// Gives an invalid QVariant for an absent value, and otherwise one of the value's own type, so
// that a present false, 0 or empty string stays apart from null.
template <class T>
QVariant opt(const std::optional<T>& v) {
  return v ? QVariant::fromValue(*v) : QVariant();
}

// Sets every attribute of the fixture, the absent ones to null and a missing folder to nullptr, so
// it serves for new objects and for overwriting old ones. The folders vector must be in the order
// of kFolders and belong to the same context as the book.
void applyBook(const std::shared_ptr<ManagedObject>& o, const BookFix& b,
               const std::vector<std::shared_ptr<ManagedObject>>& folders) {
  o->setValue(b.bookID, "bookID");
  o->setValue(b.state ? QVariant::fromValue(quint16(*b.state)) : QVariant(), "state");
  // Index -1 must be tested before the lookup, as the cast to size_t would turn it into a huge
  // index. Passing nullptr also takes the book out of a folder it was in before.
  o->setObject(b.folder >= 0 ? folders[size_t(b.folder)] : nullptr, "folder");
  o->setValue(opt(b.openedTime), "openedTime");
  o->setValue(opt(b.downloadedTime), "downloadedTime");
  o->setValue(opt(b.buyDateTime), "buyDateTime");
  o->setValue(opt(b.flagTrial), "flagTrial");
  o->setValue(opt(b.flagReadEnd), "flagReadEnd");
  o->setValue(opt(b.openAfterDownload), "openAfterDownload");
  o->setValue(opt(b.downloadType), "downloadType");
  o->setValue(opt(b.bookName), "bookName");
  o->setValue(opt(b.bookNameKana), "bookNameKana");
  o->setValue(opt(b.writerName), "writerName");
  o->setValue(opt(b.writerNameKana), "writerNameKana");
  o->setValue(opt(b.titleID), "titleID");
  o->setValue(opt(b.volumeIndex), "volumeIndex");
}

// ---- the queries, built the way the library builds them ----

Predicate folderPredicate(bool hasUserFolder, const QString& folderID, int filterType, bool local) {
  // Each "!= 4" test below has to accept a book without any state as well; the oracle says the
  // same with !is(b.state, 4).
  const QVariant state4 = QVariant::fromValue(quint16(4));
  // A user folder is chosen by its ID alone and filterType is not looked at, which is why callers
  // can pass 0 or -1 here.
  if (hasUserFolder) {
    return local ? (Key("state") != state4 && Key("folder.folderID") == folderID) : Key("folder.folderID") == folderID;
  }
  // Must hold for a book with no folder and for one whose folder has no type. In plain SQL a
  // comparison with NULL is not true, so a direct translation would lose both kinds of book.
  auto ftNe = [](int t) { return Key("folder.type") != t; };
  switch (filterType) {
    case 0:
      return local ? Predicate::andPredicate({ftNe(3), Key("state") != state4, ftNe(4)}) : ftNe(3) && ftNe(4);
    case 1:
      // This case gives the same predicate for local true and false: state 4 is left out either
      // way. Cases 2, 6 and 8 do not depend on local either.
      return Key("downloadedTime") >= kToday - kWeek && (Key("state") != state4 && ftNe(4));
    case 2:
      return Predicate::andPredicate(
          {ftNe(3), Key("state") == QVariant::fromValue(quint16(3)), Key("openedTime") != 0.0, ftNe(4)});
    case 3:
      // The local form asks for state 3 instead of merely ruling out state 4, so books in state 1
      // or 2, or with no state, drop out of it. An absent openedTime does not match "== 0.0" in
      // either form.
      return local ? Predicate::andPredicate(
                         {ftNe(3), Key("state") == QVariant::fromValue(quint16(3)), Key("openedTime") == 0.0, ftNe(4)})
                   : Predicate::andPredicate({ftNe(3), Key("openedTime") == 0.0, ftNe(4)});
    case 4:
      return local ? Predicate::andPredicate({ftNe(3), Key("flagReadEnd") == true, Key("state") != state4, ftNe(4)})
                   : Predicate::andPredicate({ftNe(3), Key("flagReadEnd") == true, ftNe(4)});
    case 5:
      return local ? Predicate::andPredicate(
                         {ftNe(3), ftNe(2), Key("flagTrial") == true, Key("state") != state4, ftNe(4)})
                   : Predicate::andPredicate({ftNe(3), ftNe(2), Key("flagTrial") == true, ftNe(4)});
    case 6:
      return Predicate::andPredicate({ftNe(3),
                                      Key("state") == QVariant::fromValue(quint16(1)) ||
                                          Key("state") == QVariant::fromValue(quint16(2)),
                                      ftNe(4)});
    case 7:
      return local ? Key("buyDateTime") >= kToday - kMonth && (Key("state") != state4 && ftNe(4))
                   : Key("buyDateTime") >= kToday - kMonth && ftNe(4);
    case 8:
      return Key("state") != state4;
    default:
      // An empty predicate lets every book through. libraryCases reaches it with type 9, and
      // folderMatch answers true there.
      return {};
  }
}

// Even orders ascend and odd ones descend. Oracle::select works out the direction from the same
// parity, so a new order has to keep to it or be added in both places.
std::vector<SortDescriptor> sortFor(int sortOrder) {
  switch (sortOrder) {
    case 0: return {SortDescriptor("bookNameKana", true)};
    case 1: return {SortDescriptor("bookNameKana", false)};
    case 2: return {SortDescriptor("writerNameKana", true)};
    case 3: return {SortDescriptor("writerNameKana", false)};
    case 4: return {SortDescriptor("buyDateTime", true)};
    case 5: return {SortDescriptor("buyDateTime", false)};
    default: return {};
  }
}

// ---- the brute-force side, written from the rules, not from the store ----

struct Oracle {
  const std::vector<BookFix>& books;
  // Taken from the store under test, so the expected order follows the same collation rules. What
  // is checked is that the store applies them, not the rules themselves.
  const QCollator& collator;  // the store's localized order

  // A book without a folder and a book in a folder without a type both give an empty optional, so
  // the callers need not tell them apart.
  std::optional<int> folderType(const BookFix& b) const {
    return b.folder < 0 ? std::nullopt : kFolders[size_t(b.folder)].type;
  }
  // A missing folder or a missing value is "not equal".
  bool typeNe(const BookFix& b, int t) const { return folderType(b) != t; }
  // An absent value fails this and the four helpers below. The negated forms in folderMatch are
  // therefore true for absent values, which is the rule the store has to follow.
  static bool is(const std::optional<int>& v, int x) { return v && *v == x; }
  static bool isTrue(const std::optional<bool>& v) { return v && *v; }
  static bool isFalse(const std::optional<bool>& v) { return v && !*v; }
  static bool ge(const std::optional<double>& v, double x) { return v && *v >= x; }
  static bool dEq(const std::optional<double>& v, double x) { return v && *v == x; }

  // Has to stay in step with folderPredicate case by case, but is written with plain comparisons,
  // so that a mistake in the store's handling of predicates cannot show up equally on both sides.
  bool folderMatch(const BookFix& b, bool hasUserFolder, const QString& folderID, int type, bool local) const {
    if (hasUserFolder) return b.folder >= 0 && kFolders[size_t(b.folder)].folderID == folderID && !(local && is(b.state, 4));
    const bool notCloud = !is(b.state, 4);
    switch (type) {
      case 0: return typeNe(b, 3) && typeNe(b, 4) && (!local || notCloud);
      case 1: return ge(b.downloadedTime, kToday - kWeek) && notCloud && typeNe(b, 4);
      case 2: return typeNe(b, 3) && is(b.state, 3) && !dEq(b.openedTime, 0.0) && typeNe(b, 4);
      case 3: return typeNe(b, 3) && (!local || is(b.state, 3)) && dEq(b.openedTime, 0.0) && typeNe(b, 4);
      case 4: return typeNe(b, 3) && isTrue(b.flagReadEnd) && (!local || notCloud) && typeNe(b, 4);
      case 5: return typeNe(b, 3) && typeNe(b, 2) && isTrue(b.flagTrial) && (!local || notCloud) && typeNe(b, 4);
      case 6: return typeNe(b, 3) && (is(b.state, 1) || is(b.state, 2)) && typeNe(b, 4);
      case 7: return ge(b.buyDateTime, kToday - kMonth) && (!local || notCloud) && typeNe(b, 4);
      case 8: return notCloud;
      default: return true;
    }
  }

  // Absent first ascending; ties by row in the direction of the last key.
  std::vector<QString> select(const std::function<bool(const BookFix&)>& keep, int sortOrder) const {
    std::vector<const BookFix*> v;
    for (const auto& b : books)
      if (keep(b)) v.push_back(&b);
    // An absent string ranks below every present one, the empty string included. Two absent
    // strings are equal and go on to the row.
    auto cmpStr = [&](const std::optional<QString>& x, const std::optional<QString>& y) {
      if (!x || !y) return x ? 1 : (y ? -1 : 0);
      const int c = collator.compare(*x, *y);
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    };
    auto cmpNum = [](const std::optional<double>& x, const std::optional<double>& y) {
      if (!x || !y) return x ? 1 : (y ? -1 : 0);
      return *x < *y ? -1 : (*x > *y ? 1 : 0);
    };
    // Orders outside 0..5 have no key; they leave c at 0 and sort by row ascending.
    const bool ascending = sortOrder < 0 || sortOrder > 5 || sortOrder % 2 == 0;
    std::sort(v.begin(), v.end(), [&](const BookFix* a, const BookFix* b) {
      int c = 0;
      if (sortOrder == 0 || sortOrder == 1) c = cmpStr(a->bookNameKana, b->bookNameKana);
      else if (sortOrder == 2 || sortOrder == 3) c = cmpStr(a->writerNameKana, b->writerNameKana);
      else if (sortOrder == 4 || sortOrder == 5) c = cmpNum(a->buyDateTime, b->buyDateTime);
      // Rows are distinct once filled in, so the comparison is a strict order. The direction is
      // applied after this step, so a descending sort also reverses ties: equal kana at rows 3 and
      // 8 come out as 8, 3.
      if (c == 0) c = a->row < b->row ? -1 : (a->row > b->row ? 1 : 0);
      return ascending ? c < 0 : c > 0;
    });
    std::vector<QString> ids;
    for (const auto* b : v) ids.push_back(b->bookID);
    return ids;
  }
};

std::vector<QString> bookIDs(const std::vector<std::shared_ptr<ManagedObject>>& objects) {
  std::vector<QString> ids;
  for (const auto& o : objects) ids.push_back(o->stringForKey("bookID"));
  return ids;
}

// Pairs what the store is given (predicate, sorts, limit) with what the oracle is given (expected,
// oracleSort, limit). The two halves must describe the same query; nothing but the comparison in
// checkAll ties them together.
struct Case {
  std::string name;
  Predicate predicate;
  std::vector<SortDescriptor> sorts;
  std::function<bool(const BookFix&)> expected;
  int oracleSort;  // sort order the oracle applies
  qint64 limit = 0;
};

// The cases hold lambdas that capture the oracle by reference, so they must not be kept longer
// than it. They come to 153: 32 filter cases, 98 user folder cases (7 folders, 2 forms, 7 orders)
// and 23 single ones.
std::vector<Case> libraryCases(const Oracle& o) {
  std::vector<Case> cases;
  for (int type = 0; type <= 9; ++type)
    for (bool local : {false, true})
      for (int sortOrder : {-1, 0, 1, 2, 3, 4, 5}) {
        // Filter folders other than "all books" sort themselves, except recently read.
        if (type != 0 && sortOrder != -1) continue;
        // Filter 2 is sorted by openedTime and limited to 20, a sort that the numbers 0..5 cannot
        // express, so it gets the oracle's order -2.
        const int order = type == 2 ? -2 : sortOrder;
        Case c{"filter " + std::to_string(type) + (local ? " local" : "") + " sort " + std::to_string(sortOrder),
               folderPredicate(false, {}, type, local),
               type == 2   ? std::vector<SortDescriptor>{SortDescriptor("openedTime", false)}
               : type == 0 ? sortFor(sortOrder)
                           : std::vector<SortDescriptor>{},
               [&o, type, local](const BookFix& b) { return o.folderMatch(b, false, {}, type, local); },
               order, type == 2 ? 20 : 0};
        cases.push_back(std::move(c));
      }
  for (const auto& f : kFolders)
    for (bool local : {false, true})
      for (int sortOrder : {-1, 0, 1, 2, 3, 4, 5})
        cases.push_back({"user folder " + f.folderID.toStdString() + (local ? " local" : "") + " sort " +
                             std::to_string(sortOrder),
                         folderPredicate(true, f.folderID, 0, local), sortFor(sortOrder),
                         [&o, id = f.folderID, local](const BookFix& b) { return o.folderMatch(b, true, id, 0, local); },
                         sortOrder});
  const QVariant s1 = QVariant::fromValue(quint16(1)), s2 = QVariant::fromValue(quint16(2)),
                 s3 = QVariant::fromValue(quint16(3));
  cases.push_back({"bookID ==", Key("bookID") == "JPN-B007", {}, [](const BookFix& b) { return b.bookID == "JPN-B007"; }, -1});
  cases.push_back({"bookID == (none)", Key("bookID") == "JPN-NONE", {}, [](const BookFix&) { return false; }, -1});
  // One of the four IDs belongs to no book and must simply add nothing, neither an error nor an
  // empty row.
  cases.push_back({"bookID IN", Key("bookID").in({"JPN-B001", "JPN-B030", "JPN-NONE", "JPN-BARE"}), {},
                   [](const BookFix& b) {
                     return b.bookID == "JPN-B001" || b.bookID == "JPN-B030" || b.bookID == "JPN-BARE";
                   },
                   -1});
  // An empty list must match nothing. It is a case of its own because a filter with no values
  // could just as easily be taken for no filter.
  cases.push_back({"bookID IN ()", Key("bookID").in({}), {}, [](const BookFix&) { return false; }, -1});
  // No fixture book has volume 5, so those two cases expect an empty answer. A book with no
  // titleID or volumeIndex matches none of them.
  for (qint64 title : {100, 200})
    for (qint64 volume : {1, 2, 3, 5})
      cases.push_back({"next volume " + std::to_string(title) + "/" + std::to_string(volume),
                       Predicate::andPredicate({Key("titleID") == title, Key("volumeIndex") == volume,
                                                Key("state") == s3, Key("flagTrial") == false}),
                       {},
                       [=](const BookFix& b) {
                         return b.titleID == title && b.volumeIndex == volume && Oracle::is(b.state, 3) &&
                                Oracle::isFalse(b.flagTrial);
                       },
                       -1});
  // The binary comparison orders IDs by code unit, as operator< on QString does in the oracle's
  // order -3; the collator has no say here.
  for (auto [name, st] : {std::pair{"downloadable", 1}, std::pair{"downloading", 2}})
    cases.push_back({name, Key("state") == QVariant::fromValue(quint16(st)), {SortDescriptor("bookID", true, SortDescriptor::Comparison::Binary)},
                     [st](const BookFix& b) { return Oracle::is(b.state, st); }, -3});
  // A downloadable book without a folder counts as outside the trash, so following the key path
  // must not drop books that have nothing to follow.
  cases.push_back({"downloadable outside the trash", Key("folder.type") != 3 && Key("state") == s1, {},
                   [&o](const BookFix& b) { return o.typeNe(b, 3) && Oracle::is(b.state, 1); }, -1});
  cases.push_back({"waiting partial", Key("openAfterDownload") == true && Key("state") == s1, {},
                   [](const BookFix& b) { return Oracle::isTrue(b.openAfterDownload) && Oracle::is(b.state, 1); }, -1});
  cases.push_back({"synchronizable",
                   Predicate::andPredicate({Key("folder.type") != 2, Key("state") == s3, Key("flagTrial") == false,
                                            Key("downloadType") == "trunk"}),
                   {},
                   [&o](const BookFix& b) {
                     return o.typeNe(b, 2) && Oracle::is(b.state, 3) && Oracle::isFalse(b.flagTrial) &&
                            b.downloadType == QString("trunk");
                   },
                   -1});
  // Absent only: a book whose kana is the empty string must not be found.
  cases.push_back({"no image", Key("bookNameKana").isNil(), {}, [](const BookFix& b) { return !b.bookNameKana; }, -1});
  cases.push_back({"recent", Key("state") == s3 && Key("openedTime") != 0.0, {SortDescriptor("openedTime", false)},
                   [](const BookFix& b) { return Oracle::is(b.state, 3) && !Oracle::dEq(b.openedTime, 0.0); }, -2});
  // The bare book must match: it has neither state nor folder, so both comparisons are false and
  // their negation is true. Negating in SQL without care would give NULL and lose it.
  cases.push_back({"not (downloading or trash)", !(Key("state") == s2 || Key("folder.type") == 3), {},
                   [&o](const BookFix& b) { return !Oracle::is(b.state, 2) && o.typeNe(b, 3); }, -1});
  // Tests the relationship itself. A book in UNTYPED has a folder, though one without a type, and
  // must not be found.
  cases.push_back({"folder == nil", Key("folder").isNil(), {}, [](const BookFix& b) { return b.folder < 0; }, -1});
  cases.push_back({"buy range", Key("buyDateTime") > 12.5 && Key("buyDateTime") <= kToday - 1000, {},
                   [](const BookFix& b) { return b.buyDateTime && *b.buyDateTime > 12.5 && *b.buyDateTime <= kToday - 1000; }, -1});
  cases.push_back({"volume < 2", Key("volumeIndex") < 2, {}, [](const BookFix& b) { return b.volumeIndex && *b.volumeIndex < 2; }, -1});
  return cases;
}

// The oracle's extra orders: -2 openedTime descending, -3 bookID.
std::vector<QString> expectedRows(const Oracle& o, const Case& c) {
  // Turns a case into the exact list of IDs the store should return. The limit is applied after
  // sorting, since it decides which rows remain and not just how many.
  std::vector<QString> rows;
  if (c.oracleSort == -2 || c.oracleSort == -3) {
    std::vector<const BookFix*> v;
    for (const auto& b : o.books)
      if (c.expected(b)) v.push_back(&b);
    std::sort(v.begin(), v.end(), [&](const BookFix* a, const BookFix* b) {
      if (c.oracleSort == -3) return a->bookID < b->bookID;
      const bool na = !a->openedTime, nb = !b->openedTime;
      if (na != nb) return nb;  // absent last in descending order
      // Times are compared only when both are present. Equal times, and two absent ones, fall
      // through to the row, newest row first, because the last sort key is descending.
      if (!na && *a->openedTime != *b->openedTime) return *a->openedTime > *b->openedTime;
      return a->row > b->row;
    });
    for (const auto* b : v) rows.push_back(b->bookID);
  } else {
    rows = o.select(c.expected, c.oracleSort);
  }
  if (c.limit > 0 && qint64(rows.size()) > c.limit) rows.resize(size_t(c.limit));
  return rows;
}

// Runs each case through one context in up to four ways: objects, count, object IDs and a page.
// The books must describe what this context sees, its own unsaved changes and those of its parents
// included, with their rows filled in.
void checkAll(ManagedObjectContext& context, const std::vector<BookFix>& books, const std::string& where) {
  const Oracle oracle{books, context.rootStore()->collator()};
  int checked = 0;
  for (const Case& c : libraryCases(oracle)) {
    SCOPED_TRACE(where + ": " + c.name);
    FetchRequest request("Book");
    request.setPredicate(c.predicate);
    request.setSortDescriptors(c.sorts);
    request.setFetchLimit(c.limit);
    const std::vector<QString> expected = expectedRows(oracle, c);
    Error error;
    const auto objects = context.executeFetchRequest(request, &error);
    // A fatal assertion returns from this function only, so the first failed fetch ends this round
    // of cases while the calling test goes on.
    ASSERT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    // Sorted fetches must match in order; unsorted ones as sets.
    std::vector<QString> got = bookIDs(objects), want = expected;
    // Without sort descriptors the order is not part of the promise, so both sides are sorted
    // before they are compared. A missing, extra or doubled book still shows.
    if (c.sorts.empty()) {
      std::sort(got.begin(), got.end());
      std::sort(want.begin(), want.end());
    }
    EXPECT_EQ(got, want);
    FetchRequest counting = request;
    // A count respects the request's limit, as the page count below shows, so the limit has to go
    // before comparing with the number of all matching books.
    counting.setFetchLimit(0);
    qint64 all = 0;
    for (const auto& b : books) all += c.expected(b) ? 1 : 0;
    EXPECT_EQ(context.countForFetchRequest(counting), all);
    const auto ids = context.objectIDsForFetchRequest(request);
    ASSERT_EQ(ids.size(), objects.size());
    // The IDs must come in the order of the objects just fetched, for unsorted requests too, as
    // they are compared place by place.
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], objects[i]->objectID());
    // A page from the middle, as the folder browser asks for it.
    if (!c.sorts.empty()) {
      FetchRequest page = request;
      page.setFetchOffset(3);
      // The page starts three rows in and holds at most four. With five expected rows it holds
      // two, and with three or fewer it is empty; the count of the page must say the same.
      page.setFetchLimit(c.limit > 0 ? std::min<qint64>(c.limit, 4) : 4);
      std::vector<QString> slice;
      for (size_t i = 3; i < expected.size() && slice.size() < 4; ++i) slice.push_back(expected[i]);
      EXPECT_EQ(bookIDs(context.executeFetchRequest(page)), slice);
      EXPECT_EQ(context.countForFetchRequest(page), qint64(slice.size()));
    }
    ++checked;
  }
  // Guards against cases silently vanishing. With 153 cases, losing three already fails here, and
  // so does an early return from a fatal assertion only if it were moved above the loop's end.
  EXPECT_GT(checked, 150);
}

// Builds the fixture so that the context under test sees it only through
// unsaved changes: the file holds an older state (other states, folders and
// times, a folder of another type, a book since deleted, books missing).
struct Staged {
  // Built first and destroyed last, so the folder objects and fixture below never outlive the
  // store and contexts they came from.
  Library lib;
  std::vector<BookFix> books = makeFixture();
  std::vector<std::shared_ptr<ManagedObject>> folders;

  Staged() {
    auto& main = lib.main;
    for (const auto& f : kFolders) {
      auto o = main->insertNewObject("BookUserFolder");
      FolderFix older = f;
      // The saved file says U2 is of type 3 until the change below, so a query that reads folder
      // types from the file alone would treat its books wrongly.
      if (f.folderID == "U2") older.type = 3;  // changes back to a plain folder below
      applyFolder(o, older);
      folders.push_back(o);
    }
    // Has a slot for each fixture book. The slots left null here mark the books that the file will
    // not hold and that the second pass has to insert.
    std::vector<std::shared_ptr<ManagedObject>> objects(books.size());
    for (size_t i = 0; i < books.size(); ++i) {
      // Leaves out 12 of the 61 books (4, 9, ... 59), so that there are rows that exist in memory
      // only.
      if (i % 5 == 4) continue;
      BookFix older = books[i];
      if (i % 3 == 0) {
        older.state = 4;
        // Moves the book two folders on and wraps round: -1 becomes 1, 5 becomes 0. For the bare
        // book, index 60, this means the file puts it in PRE with state 4, and the second pass
        // must bring it back to having nothing.
        older.folder = (older.folder + 2) % int(kFolders.size());
        older.openedTime = kToday - 7;
        older.bookNameKana = QString::fromUtf8("ん");
      }
      objects[i] = main->insertNewObject("Book");
      applyBook(objects[i], older, folders);
    }
    auto doomed = main->insertNewObject("Book");
    BookFix gone = books[0];
    // A copy of a real book, so apart from its ID it satisfies whatever books[0] satisfies. If a
    // query overlooks the unsaved deletion, it turns up as an extra row.
    gone.bookID = "JPN-GONE";
    applyBook(doomed, gone, folders);
    // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a constructor.
    EXPECT_TRUE(lib.saveAll());

    applyFolder(folders[5], kFolders[5]);
    main->deleteObject(doomed);
    // Brings every object to its final fixture state without saving. Books that were left out are
    // inserted now, after the others, so row order is not fixture order and has to be read from
    // the object.
    for (size_t i = 0; i < books.size(); ++i) {
      if (!objects[i]) objects[i] = main->insertNewObject("Book");
      applyBook(objects[i], books[i], folders);
      // Read before the tests save, and used after they have saved and reopened the file, so the
      // ordering of ties also checks that a row survives the save.
      books[i].row = objects[i]->objectID().row();
    }
  }
};

TEST(StoreQueries, SqlPathMatchesBruteForce) {
  Staged s;
  ASSERT_TRUE(s.lib.saveAll());
  s.lib.reopen();
  // If anything were still pending, the answers could come from merging in memory and this test
  // would no longer exercise the SQL path alone.
  ASSERT_FALSE(s.lib.main->hasChanges());
  checkAll(*s.lib.main, s.books, "file");
}

// Moves the same unsaved changes further from the context that asks: first in main itself, then in
// the parent of a fresh child, and after main saves into its own parent, two levels above the
// child.
TEST(StoreQueries, UnsavedChangesMatchBruteForceAtEveryLevel) {
  Staged s;
  ASSERT_TRUE(s.lib.main->hasChanges());
  checkAll(*s.lib.main, s.books, "own changes");
  checkAll(*s.lib.child(), s.books, "parent's changes");
  ASSERT_TRUE(s.lib.main->save());
  checkAll(*s.lib.child(), s.books, "grandparent's changes");
  // A child that changes one book itself: only its view differs.
  auto child = s.lib.child();
  // The request has no sort, so which book comes first is not fixed. Its ID is therefore read back
  // and looked up in the fixture instead of being assumed.
  auto b = child->executeFetchRequest(FetchRequest("Book"))[0];
  const QString id = b->stringForKey("bookID");
  auto it = std::find_if(s.books.begin(), s.books.end(), [&](const BookFix& f) { return f.bookID == id; });
  ASSERT_NE(it, s.books.end());
  b->setValue(QVariant::fromValue(quint16(1)), "state");
  b->setObject(nullptr, "folder");
  // The change goes into a copy, because the last check needs the unchanged fixture to show that a
  // child's unsaved change does not reach its parent.
  std::vector<BookFix> changed = s.books;
  changed[size_t(it - s.books.begin())].state = 1;
  changed[size_t(it - s.books.begin())].folder = -1;
  checkAll(*child, changed, "child's own change");
  checkAll(*s.lib.main, s.books, "parent untouched");
}

// Runs the same look-ups over unsaved changes and again after saving, so both ways of answering
// must give the same single folder and the same members.
TEST(StoreQueries, FolderAndSeriesLookups) {
  Staged s;
  for (bool saved : {false, true}) {
    if (saved) {
      ASSERT_TRUE(s.lib.saveAll());
    }
    for (const auto& f : kFolders) {
      FetchRequest byID("BookUserFolder");
      byID.setPredicate(Key("folderID") == f.folderID);
      const auto found = s.lib.main->executeFetchRequest(byID);
      ASSERT_EQ(found.size(), 1u) << f.folderID.toStdString();
      // The inverse side of the relationship was never set by the test. It has to follow from each
      // book's folder, including books moved or inserted since the last save.
      EXPECT_EQ(found[0]->objectsForKey("books").size(),
                size_t(std::count_if(s.books.begin(), s.books.end(), [&](const BookFix& b) {
                  return b.folder >= 0 && kFolders[size_t(b.folder)].folderID == f.folderID;
                })));
      // PRE and UNTYPED have no trunkFolderID. They still take part, because looking up LIB by
      // trunk ID 0 must not find them.
      if (!f.trunkFolderID) continue;
      FetchRequest byTrunk("BookUserFolder");
      byTrunk.setPredicate(Key("trunkFolderID") == *f.trunkFolderID);
      // Compares pointers: within one context, two different requests for the same row must return
      // the very same object.
      EXPECT_EQ(s.lib.main->executeFetchRequest(byTrunk), found);
      // Another context finds the same row as an object of its own.
      const auto inChild = s.lib.child()->executeFetchRequest(byTrunk);
      ASSERT_EQ(inChild.size(), 1u);
      // A child has its own instance for the row, so changes there stay apart from the parent's;
      // the object ID is what the two share.
      EXPECT_NE(inChild[0], found[0]);
      EXPECT_EQ(inChild[0]->objectID(), found[0]->objectID());
    }
  }

  // The series store's day check: an absent date differs from today's.
  const auto dir = zktest::makeTempDir("series");
  auto store = PersistentStore::open(QString::fromStdString((dir / "Series.sqlite").string()), seriesStoreModel());
  ASSERT_TRUE(store);
  auto c = ManagedObjectContext::create();
  c->setPersistentStore(store);
  // The empty string for C stands for an absent date and is turned into null in the loop, so it is
  // not stored as text.
  for (auto [book, date] : {std::pair{"A", "2026/12/30"}, std::pair{"A", "2026/12/31"}, std::pair{"B", "2026/12/31"},
                            std::pair{"C", ""}}) {
    auto o = c->insertNewObject("SeriesInfo");
    o->setValue(book, "bookID");
    o->setValue(*date ? QVariant(date) : QVariant(), "date");
  }
  for (bool saved : {false, true}) {
    if (saved) {
      ASSERT_TRUE(c->save());
    }
    FetchRequest stale("SeriesInfo");
    stale.setPredicate(Key("date") != "2026/12/31");
    // The two are A's row of the day before and C, whose date is absent. A comparison that dropped
    // nulls would count 1.
    EXPECT_EQ(c->countForFetchRequest(stale), 2);
    FetchRequest today("SeriesInfo");
    today.setPredicate(Key("bookID") == "A" && Key("date") == "2026/12/31");
    const auto hit = c->executeFetchRequest(today);
    // Book A has two rows, so finding one shows that both conditions are applied to the same row.
    ASSERT_EQ(hit.size(), 1u);
    EXPECT_EQ(hit[0]->stringForKey("date"), "2026/12/31");
  }
}

// The local search: four fields, contains[cd], kana kept apart.
TEST(StoreQueries, ContainsIgnoresCaseAndAccentsButNotKanaVoicing) {
  Library lib;
  struct B {
    const char* id;
    const char* name;
    const char* kana;
    const char* writer;
  };
  // A null pointer makes the attribute absent, while the kana of "4" is a present but empty
  // string. Neither may match any search.
  const B fixture[] = {
      {"1", "Café Society", nullptr, "Émile Zola"},
      {"2", "ガラスの仮面", "がらすのかめん", "美内すずえ"},
      {"3", "カラス", "からす", nullptr},
      {"4", "STRASSE", "", "Müller"},
      {"5", nullptr, nullptr, nullptr},
      {"6", "ﾊﾟﾝ", "ぱん", "ＡＢＣ"},
      {"7", "Ǆemal", "cafe", "Nguyễn"},
  };
  auto folder = lib.main->insertNewObject("BookUserFolder");
  folder->setValue(4, "type");
  for (const B& b : fixture) {
    auto o = lib.main->insertNewObject("Book");
    o->setValue(b.id, "bookID");
    o->setValue(b.name ? QVariant(QString::fromUtf8(b.name)) : QVariant(), "bookName");
    o->setValue(b.kana ? QVariant(QString::fromUtf8(b.kana)) : QVariant(), "bookNameKana");
    o->setValue(b.writer ? QVariant(QString::fromUtf8(b.writer)) : QVariant(), "writerName");
    // Compares the text through QByteArray, since == on the raw pointers would compare addresses.
    // Books 2 and 7 alone are in the folder of type 4, and the publish-folder check below relies
    // on exactly these two.
    if (QByteArray(b.id) == "2" || QByteArray(b.id) == "7") o->setObject(folder, "folder");
  }
  auto search = [](const QString& text) {
    return Key("bookName").containsCD(text) || Key("bookNameKana").containsCD(text) ||
           Key("writerName").containsCD(text) || Key("writerNameKana").containsCD(text);
  };
  // Some rows exist for what they must not find: an empty text matches nothing, "%" is an ordinary
  // character and no wildcard, half-width "ﾊﾝ" does not match "ﾊﾟﾝ", and plain "abc" does not
  // match the full-width letters. "cafe" reaches book 1 through its name and book 7 through its
  // kana.
  const std::vector<std::pair<const char*, std::vector<QString>>> table = {
      {"cafe", {"1", "7"}},      {"CAFÉ", {"1", "7"}},  {"emile", {"1"}},      {"zola", {"1"}},
      {"ガラス", {"2"}},         {"カラス", {"3"}},     {"がらす", {"2"}},     {"からす", {"3"}},
      {"すずえ", {"2"}},         {"muller", {"4"}},     {"MÜLLER", {"4"}},     {"strasse", {"4"}},
      {"ﾊﾟﾝ", {"6"}},            {"ﾊﾝ", {}},            {"abc", {}},           {"ＡＢＣ", {"6"}},
      {"ǆ", {"7"}},              {"nguyen", {"7"}},     {"", {}},              {"%", {}},
      {"の", {"2"}},
  };
  // The first round searches rows that are only in memory. The save and reopen at the end of the
  // body make the second round search the file with the same table.
  for (int round = 0; round < 2; ++round) {
    for (const auto& [text, want] : table) {
      SCOPED_TRACE(std::string(round ? "file: " : "memory: ") + text);
      FetchRequest r("Book");
      r.setPredicate(search(QString::fromUtf8(text)));
      r.setSortDescriptors({SortDescriptor("bookID", true, SortDescriptor::Comparison::Binary)});
      EXPECT_EQ(bookIDs(lib.main->executeFetchRequest(r)), want);
      EXPECT_EQ(lib.child()->countForFetchRequest(r), qint64(want.size()));
      // The publish-folder search adds the folder type.
      r.setPredicate(search(QString::fromUtf8(text)) && Key("folder.type") == 4);
      std::vector<QString> published;
      // The expected IDs are narrowed rather than listed again. For "cafe" the plain search gives
      // 1 and 7, and the one within the folder just 7.
      for (const QString& id : want)
        if (id == "2" || id == "7") published.push_back(id);
      EXPECT_EQ(bookIDs(lib.main->executeFetchRequest(r)), published);
    }
    ASSERT_TRUE(lib.saveAll());
    lib.reopen();
  }
  // Without [cd] the match is exact.
  FetchRequest exact("Book");
  exact.setPredicate(Key("bookName").contains("café"));
  EXPECT_EQ(lib.main->countForFetchRequest(exact), 0);
  exact.setPredicate(Key("bookName").contains("Café"));
  EXPECT_EQ(lib.main->countForFetchRequest(exact), 1);
  // Ignoring case leaves accents significant: "cafe" misses "Café", while "CAFÉ" finds it.
  exact.setPredicate(Key("bookName").contains("cafe", Predicate::CaseInsensitive));
  EXPECT_EQ(lib.main->countForFetchRequest(exact), 0);
  exact.setPredicate(Key("bookName").contains("CAFÉ", Predicate::CaseInsensitive));
  EXPECT_EQ(lib.main->countForFetchRequest(exact), 1);
}

// Several sort keys, strings by the localized order, numbers and absent values.
TEST(StoreQueries, MultiKeySortsAgreeInMemoryAndInTheFile) {
  Library lib;
  // Books 0 and 6 agree in writer, name and volume (0 % 3 and 6 % 3 are both 0), so their order
  // depends on the row alone. Books 1 and 4 agree in writer and volume and are told apart by name.
  const char* writers[] = {"b", "a", nullptr, "B", "a", "ä", "b", nullptr};
  const char* names[] = {"x", "y", "x", nullptr, "x", "z", "x", "a"};
  for (int i = 0; i < 8; ++i) {
    auto o = lib.main->insertNewObject("Book");
    o->setValue(QString::number(i), "bookID");
    o->setValue(writers[i] ? QVariant(QString::fromUtf8(writers[i])) : QVariant(), "writerNameKana");
    o->setValue(names[i] ? QVariant(QString::fromUtf8(names[i])) : QVariant(), "bookNameKana");
    o->setValue(i % 3, "volumeIndex");
  }
  FetchRequest r("Book");
  r.setSortDescriptors({SortDescriptor("writerNameKana", true), SortDescriptor("volumeIndex", false),
                        SortDescriptor("bookNameKana", true)});
  const auto inMemory = bookIDs(lib.main->executeFetchRequest(r));
  ASSERT_TRUE(lib.saveAll());
  lib.reopen();
  const auto inFile = bookIDs(lib.main->executeFetchRequest(r));
  // Both runs use the same request, once over unsaved objects and once over the reopened file, so
  // the in-memory comparison and the file's ordering must agree on collation, absent values and
  // ties.
  EXPECT_EQ(inMemory, inFile);
  // Absent writers first, volumes descending; then "a" by name, "ä", "b", "B".
  EXPECT_EQ(inFile, (std::vector<QString>{"2", "7", "4", "1", "5", "0", "6", "3"}));
  // Mixed: half of the rows changed in memory, pages across the seam.
  auto rows = lib.main->executeFetchRequest(r);
  // By the order checked above, this is book 7, which moves from an absent writer to "c", and the
  // next line takes book 6 the other way. The file still sorts both at their old places, so a
  // merge must not trust the file's position for changed rows.
  rows[1]->setValue("c", "writerNameKana");
  rows[6]->setValue(QVariant(), "writerNameKana");
  lib.main->insertNewObject("Book")->setValue("8", "bookID");
  const auto merged = bookIDs(lib.main->executeFetchRequest(r));
  // Nine rows exist now, so offset 9 lies just past the end and must give an empty page, and limit
  // 20 asks for more than there is. Both ends of the expected slice are clamped to 9 for that
  // reason.
  for (qint64 offset = 0; offset <= 9; ++offset)
    for (qint64 limit : {1, 3, 20}) {
      FetchRequest page = r;
      page.setFetchOffset(offset);
      page.setFetchLimit(limit);
      std::vector<QString> want(merged.begin() + std::min<qint64>(offset, 9),
                                merged.begin() + std::min<qint64>(offset + limit, 9));
      EXPECT_EQ(bookIDs(lib.main->executeFetchRequest(page)), want) << offset << " " << limit;
    }
  ASSERT_TRUE(lib.saveAll());
  // Once saved, the order comes from the file and is read through a child; it has to equal the one
  // merged in memory before.
  EXPECT_EQ(bookIDs(lib.child()->executeFetchRequest(r)), merged);
}

// Random predicate trees: SQL over the file and the in-memory filter over
// unsaved changes must agree on every one, absent values, missing folders,
// negations and key paths included.
TEST(StoreQueries, RandomPredicatesAgreeInSqlAndInMemory) {
  // Fixed seeds make a run repeatable, so the number in a failure message leads back to the same
  // predicate tree.
  std::mt19937 random(77);
  auto pickInt = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  Library saved, unsaved;
  auto fill = [&](Library& lib) {
    // The generator is local and seeded anew on each call, so both libraries receive the same 48
    // books. The number and order of the draws must not depend on which library is being filled.
    std::mt19937 r(5);
    auto roll = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(r); };
    std::vector<std::shared_ptr<ManagedObject>> folders;
    for (int i = 0; i < 5; ++i) {
      auto f = lib.main->insertNewObject("BookUserFolder");
      // The last folder gets no type, so a key path can end in null in two ways: through a missing
      // folder and through a folder without a type.
      f->setValue(i == 4 ? QVariant() : QVariant(i), "type");
      f->setValue(QStringLiteral("F%1").arg(i), "folderID");
      folders.push_back(f);
    }
    const QStringList names = {"Alpha", "alpha", QString::fromUtf8("Älpha"), "beta", QString::fromUtf8("ガラス"),
                               QString::fromUtf8("カラス"), "", "10", "9"};
    for (int i = 0; i < 48; ++i) {
      auto b = lib.main->insertNewObject("Book");
      b->setValue(QStringLiteral("B%1").arg(i, 2, 10, QLatin1Char('0')), "bookID");
      // A roll of 0 leaves the attribute unset, here for about one book in five. Without such gaps
      // the trees would hardly test how null behaves.
      if (roll(5)) b->setValue(1 + roll(4), "state");
      if (roll(4)) b->setObject(folders[size_t(roll(5))], "folder");
      if (roll(3)) b->setValue(double(roll(4)) * 0.5, "openedTime");
      if (roll(3)) b->setValue(roll(2) == 1, "flagTrial");
      if (roll(4)) b->setValue(names[roll(int(names.size()))], "bookNameKana");
      if (roll(4)) b->setValue(qint64(roll(3)), "volumeIndex");
    }
  };
  fill(saved);
  ASSERT_TRUE(saved.saveAll());
  saved.reopen();
  fill(unsaved);  // the same rows, only in the main context

  // Builds a random tree. Kinds 0 to 4 combine or form an empty OR, and 5 to 8 fall through to a
  // single comparison. At depth 0 only the latter can be drawn, so the recursion ends; from
  // make(3) a comparison lies at most three levels down.
  std::function<Predicate(int)> make = [&](int depth) -> Predicate {
    const int kind = depth > 0 ? pickInt(9) : 5 + pickInt(4);
    if (kind == 0) return make(depth - 1) && make(depth - 1);
    if (kind == 1) return make(depth - 1) || make(depth - 1);
    if (kind == 2) return !make(depth - 1);
    if (kind == 3) return Predicate::andPredicate({make(depth - 1), make(depth - 1), make(depth - 1)});
    // An OR over nothing has no natural SQL text, so this checks that both sides give it the same
    // meaning, also when it sits under a negation.
    if (kind == 4) return Predicate::orPredicate({});
    const Predicate::Operator ops[] = {Predicate::Operator::EqualTo, Predicate::Operator::NotEqualTo,
                                       Predicate::Operator::LessThan, Predicate::Operator::LessThanOrEqualTo,
                                       Predicate::Operator::GreaterThan, Predicate::Operator::GreaterThanOrEqualTo};
    const auto op = ops[pickInt(6)];
    switch (pickInt(8)) {
      // One time in five the operand is null, with any of the six operators, so ordering against
      // null is covered as well as equality. The value 0 is never stored as a state.
      case 0: return Predicate::comparison("state", op, pickInt(5) ? QVariant(pickInt(5)) : QVariant());
      case 1: return Predicate::comparison("folder.type", op, pickInt(5) ? QVariant(pickInt(4)) : QVariant());
      case 2: return Predicate::comparison("openedTime", op, double(pickInt(3)) * 0.5);
      case 3: return Predicate::comparison("flagTrial", op, pickInt(2) == 1);
      case 4: return Predicate::comparison("bookNameKana", op, QStringList{"alpha", "beta", "", "9"}[pickInt(4)]);
      // "F9" names no folder, so the list always has a member that finds nothing.
      case 5: return Key("folder.folderID").in({QStringLiteral("F%1").arg(pickInt(5)), "F9"});
      case 6:
        return Key("bookNameKana").containsCD(QStringList{"ALP", QString::fromUtf8("カ"), "a", "0"}[pickInt(4)]);
      default: return pickInt(2) ? Key("folder").isNil() : Key("volumeIndex").in({0, 2});
    }
  };
  FetchRequest r("Book");
  // The IDs are unique, so this gives one possible order and the two lists can be compared as they
  // are.
  r.setSortDescriptors({SortDescriptor("bookID", true, SortDescriptor::Comparison::Binary)});
  for (int i = 0; i < 400; ++i) {
    // The tree is built once and given to both libraries. Building it separately for each would
    // draw different random numbers and compare unrelated queries.
    r.setPredicate(make(3));
    const auto fromFile = bookIDs(saved.main->executeFetchRequest(r));
    const auto fromMemory = bookIDs(unsaved.main->executeFetchRequest(r));
    ASSERT_EQ(fromFile, fromMemory) << "predicate " << i;
    ASSERT_EQ(saved.main->countForFetchRequest(r), qint64(fromFile.size())) << "predicate " << i;
  }
}

}  // namespace

namespace {

// The search index answers searches of the file; every save keeps it in
// step: inserts, changed names and deletions.
TEST(StoreQuery, SearchIndexFollowsEverySave) {
  Library lib;
  ASSERT_TRUE(lib.store);
  auto add = [&](const char* id, const char* name) {
    auto o = lib.main->insertNewObject("Book");
    o->setValue(QString(id), "bookID");
    o->setValue(QString::fromUtf8(name), "bookName");
    return o;
  };
  auto a = add("a", "Éclair"), b = add("b", "eclipse");
  ASSERT_TRUE(lib.saveAll());
  auto found = [&](const char* text) {
    FetchRequest r("Book");
    // Searches two attributes at once, so a book may leave the result through one and come back
    // through the other, as book "a" does below.
    r.setPredicate(Key("bookName").containsCD(QString::fromUtf8(text)) || Key("writerName").containsCD(QString::fromUtf8(text)));
    r.setSortDescriptors({SortDescriptor("bookID", true, SortDescriptor::Comparison::Binary)});
    std::vector<QString> ids;
    for (const auto& o : lib.main->executeFetchRequest(r)) ids.push_back(o->stringForKey("bookID"));
    return ids;
  };
  EXPECT_EQ(found("ecl"), (std::vector<QString>{"a", "b"}));
  // The title no longer contains "ecl" but the writer set on the next line does. Book "a" must
  // stay in the result for the new reason, and "tart" must find it by its new title.
  a->setValue(QString("tart"), "bookName");
  a->setValue(QString::fromUtf8("Eclairé"), "writerName");
  lib.main->deleteObject(b);
  add("c", "ECLAT");
  ASSERT_TRUE(lib.saveAll());
  EXPECT_EQ(found("ecl"), (std::vector<QString>{"a", "c"}));
  EXPECT_EQ(found("tart"), (std::vector<QString>{"a"}));
  EXPECT_TRUE(found("eclipse").empty());
  // Asks again from a newly opened store, so the answer rests on what the saves wrote and not on
  // anything kept in memory.
  lib.reopen();
  EXPECT_EQ(found("ecl"), (std::vector<QString>{"a", "c"}));

  // Long names changed again and again: the answers stay the same.
  auto longName = lib.main->insertNewObject("Book");
  longName->setValue(QString("long"), "bookID");
  for (const char* tail : {"one", "two", "three"}) {
    // Each save replaces a name of over 600000 characters, and the text searched for stands at its
    // very end, so the whole value has to be indexed, not just a leading part.
    longName->setValue(QString(600000, QChar('x')) + QString::fromUtf8(tail), "bookName");
    ASSERT_TRUE(lib.saveAll());
    EXPECT_EQ(found(tail), std::vector<QString>{"long"}) << tail;
  }
  // After the last round the name ends in "three". Finding "xone" would mean that entries of the
  // first version were left behind.
  EXPECT_TRUE(found("xone").empty());
  EXPECT_EQ(found("ecl"), (std::vector<QString>{"a", "c"}));
}

}  // namespace

namespace {

// The search index's answers equal a scan of the folded names for every
// text: one and two characters (term prefixes), three and more (trigram
// phrases), voicing marks, case, widths, characters outside the BMP, quotes.
// The same after the index is dropped and rebuilt from the file's rows.
TEST(StoreQuery, SearchIndexAnswersEqualTheFoldedScan) {
  Library lib;
  ASSERT_TRUE(lib.store);
  struct B {
    QString name, kana, writer;
  };
  const std::vector<B> fixture = {
      {"Émile", "えみーる", "ZOLA"},       {"emile", "", "Zola Émile"},       {"ガラス", "がらす", "ガ"},
      {"カラス", "からす", "カ"},           {"ｶﾞﾗｽ", "ぱん", "ﾊﾟ"},              {"STRASSE", "ß", "ss"},
      {"𠮷野家", "よしのや", "𠮷"},         {"say \"hi\"", "\"", "a\"b"},      {"e\u0301t\u00e9", "ete", "ÉTÉ"},
      {"ab", "a", "b"},                    {"", "", ""},                      {"Ｅｍｉ", "ｅ", "ＡＢＣ"},
      {"がくせい", "ガクセイ", "か"},        {"x", "xx", "xxx"},
  };
  // The writer's kana is set for every third book and is absent for the rest. The scan below
  // rebuilds the same rule from i % 3, so the two have to change together.
  for (size_t i = 0; i < fixture.size(); ++i) {
    auto o = lib.main->insertNewObject("Book");
    o->setValue(QString::number(i), "bookID");
    o->setValue(fixture[i].name, "bookName");
    o->setValue(fixture[i].kana, "bookNameKana");
    o->setValue(fixture[i].writer, "writerName");
    if (i % 3 == 0) o->setValue(fixture[i].name, "writerNameKana");  // and some absent
  }
  // A book with none of the four names. Its ID is never in the expected list, so any hit on it
  // fails the comparison.
  auto noNames = lib.main->insertNewObject("Book");
  noNames->setValue(QString("none"), "bookID");
  ASSERT_TRUE(lib.saveAll());

  const QStringList texts = {
      "e",  "E",   "é",  "É",    "em",  "EMI", "émile", "mile", "z",   "ガ",   "カ",   "が",  "か",  "ｶ",   "ﾞ",
      "ガラ", "がく", "ガク", "くせい", "ss",  "ß",   "S",     "𠮷",   "𠮷野", "\"",   "a\"", "\"hi\"", "t\u00e9", "ete",
      "ab", "a",   "b",  "x",    "xx",  "xxx", "xxxx",  "ｅ",    "ｅｍ", "q",    "らす", "ぱ",  "パ",  "ﾊﾟ",  "ё",
  };
  // The narrower sets make sure that a hit in a name that was not asked for is not reported: a
  // text found only in bookName must not turn up in a search of writerName.
  const std::vector<std::vector<QString>> attributeSets = {
      {"bookName", "bookNameKana", "writerName", "writerNameKana"}, {"writerName"}, {"bookNameKana", "writerNameKana"}};
  auto check = [&](const char* when) {
    for (const auto& attributes : attributeSets) {
      for (const QString& text : texts) {
        std::vector<Predicate> any;
        for (const QString& a : attributes) any.push_back(Key(a).containsCD(text));
        FetchRequest r("Book");
        // A single attribute is passed as a bare comparison and several as an OR, so both shapes
        // of predicate are tried against the index.
        r.setPredicate(any.size() == 1 ? any.front() : Predicate::orPredicate(any));
        r.setSortDescriptors({SortDescriptor("bookID", true, SortDescriptor::Comparison::Binary)});
        std::vector<QString> indexed;
        for (const auto& o : lib.main->executeFetchRequest(r)) indexed.push_back(o->stringForKey("bookID"));
        // The unindexed scan, as contains[cd] is defined.
        std::vector<QString> scanned;
        // The text and the values go through the same folding before the plain substring test. An
        // absent name arrives as a null string and is ruled out before that.
        const QString needle = foldForSearch(text);
        auto hit = [&](const QString& value) { return !value.isNull() && foldForSearch(value).contains(needle); };
        for (size_t i = 0; i < fixture.size(); ++i) {
          const B& b = fixture[i];
          const QString writerKana = i % 3 == 0 ? b.name : QString();
          bool found = false;
          for (const QString& a : attributes)
            found = found || hit(a == "bookName" ? b.name : a == "bookNameKana" ? b.kana : a == "writerName" ? b.writer : writerKana);
          if (found) scanned.push_back(QString::number(i));
        }
        // The numbers are sorted as text, as the request's binary sort does: "10" comes before
        // "2". The order in which the loop found them would not match.
        std::sort(scanned.begin(), scanned.end());
        EXPECT_EQ(indexed, scanned) << when << ": " << text.toStdString() << " in " << attributes.size() << " names";
        EXPECT_EQ(lib.main->countForFetchRequest(r), qint64(scanned.size())) << when << ": " << text.toStdString();
      }
    }
  };
  check("saved");

  // A file whose index went missing gets it rebuilt from its rows.
  lib.close();
  {
    sqlite3* db = nullptr;
    // A plain SQLite connection, opened after the store was closed, so that no other connection
    // holds the old schema while it is being edited.
    ASSERT_EQ(sqlite3_open(lib.path.toUtf8().constData(), &db), SQLITE_OK);
    // Without the store's tokenizer the table cannot be dropped the usual way.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
    // SQLite refuses direct changes to sqlite_master without this, and its defensive mode would
    // block them regardless, which is why that is turned off first.
    sqlite3_db_config(db, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 1, nullptr);
    // (Its pages stay behind unused; nothing here reads them.)
    EXPECT_EQ(sqlite3_exec(db, "DELETE FROM sqlite_master WHERE name LIKE 'Z_SEARCH_Book%'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    // The connection has to be gone before the store opens the file again, so that the store reads
    // the schema without the index.
    sqlite3_close(db);
  }
  lib.open();
  ASSERT_TRUE(lib.store);
  check("rebuilt");
}

// A save that fails part-way leaves the index as the file's rows are: the
// rename it held is not found, the old name still is; the next save that
// succeeds writes both.
TEST(StoreQuery, SearchIndexUndoesAFailedSave) {
  Library lib;
  ASSERT_TRUE(lib.store);
  auto a = lib.main->insertNewObject("Book");
  a->setValue(QString("a"), "bookID");
  a->setValue(QString("Old Title"), "bookName");
  ASSERT_TRUE(lib.saveAll());

  a->setValue(QString("New Title"), "bookName");
  auto big = lib.main->insertNewObject("Book");
  // This new book fails the save through its long comment, while the rename of the other book is
  // valid by itself. The two share one save, so they have to fail together.
  big->setValue(QString("big"), "bookID");
  big->setValue(QString("Newcomer"), "bookName");
  big->setValue(QString(4096, QChar('c')), "comment");
  lib.store->setMaximumValueLength(1024);
  // Succeeds because it only hands the changes to the parent context. The length limit takes
  // effect when that context writes to the file, on the next line.
  ASSERT_TRUE(lib.main->save());
  EXPECT_FALSE(lib.storage->save());

  // What the file answers, through a second store on it.
  auto fileCount = [&](const QString& text) {
    // Opens its own store for each question, so the answer cannot come from the pending changes
    // that the first library still holds.
    Library other(lib.path);
    FetchRequest r("Book");
    r.setPredicate(Key("bookName").containsCD(text));
    return other.main->countForFetchRequest(r);
  };
  EXPECT_EQ(fileCount("old t"), 1);
  EXPECT_EQ(fileCount("new"), 0);
  // Two characters take a different way through the index than three or more, so the undo is
  // checked for both.
  EXPECT_EQ(fileCount("ne"), 0);

  lib.store->setMaximumValueLength(1 << 20);
  // The failed save must have left the changes pending in the storage context, as nothing sets
  // them again before this second attempt.
  ASSERT_TRUE(lib.storage->save());
  EXPECT_EQ(fileCount("old t"), 0);
  // Both "New Title" and "Newcomer" match, which shows that the rename and the insertion arrived
  // together.
  EXPECT_EQ(fileCount("new"), 2);
  EXPECT_EQ(fileCount("ne"), 2);
}

}  // namespace

namespace {

// Counts a store has answered are kept and moved with every save; they must
// equal what a store that never counted before finds in the same file,
// through inserts, changes of every counted value, deletes, a failed save
// and a folder that changes its type.
TEST(StoreQuery, KeptCountsFollowEverySave) {
  Library lib;
  ASSERT_TRUE(lib.store);
  std::vector<std::shared_ptr<ManagedObject>> folders;
  for (const FolderFix& f : kFolders) {
    folders.push_back(lib.main->insertNewObject("BookUserFolder"));
    applyFolder(folders.back(), f);
  }
  const std::vector<BookFix> fixture = makeFixture();
  std::vector<std::shared_ptr<ManagedObject>> objects;
  for (const BookFix& b : fixture) {
    objects.push_back(lib.main->insertNewObject("Book"));
    applyBook(objects.back(), b, folders);
  }
  ASSERT_TRUE(lib.saveAll());

  // The predicates whose counts are followed: nine filters and seven user folders, each in both
  // forms, and one request without a predicate, 33 in all.
  std::vector<FetchRequest> requests;
  for (bool local : {false, true}) {
    for (int type = 0; type <= 8; ++type) {
      requests.emplace_back("Book");
      requests.back().setPredicate(folderPredicate(false, {}, type, local));
    }
    for (const FolderFix& f : kFolders) {
      requests.emplace_back("Book");
      requests.back().setPredicate(folderPredicate(true, f.folderID, -1, local));
    }
  }
  requests.emplace_back("Book");  // every book
  auto check = [&](const std::string& when) {
    SCOPED_TRACE(when);
    // A new store for every check, so its numbers are counted from the file and cannot repeat a
    // mistake carried along in the store under test.
    Library fresh(lib.path);
    // Asks the storage context, the one that writes to the file, first in one batch and then
    // request by request below. Both ways must give the same numbers.
    const std::vector<qint64> kept = lib.storage->countsForFetchRequests(requests);
    const std::vector<qint64> counted = fresh.main->countsForFetchRequests(requests);
    ASSERT_EQ(kept.size(), requests.size());
    for (size_t i = 0; i < requests.size(); ++i) {
      EXPECT_EQ(kept[i], counted[i]) << "request " << i;
      EXPECT_EQ(lib.storage->countForFetchRequest(requests[i]), counted[i]) << "request " << i;
      EXPECT_EQ(fresh.main->countForFetchRequest(requests[i]), counted[i]) << "request " << i;
    }
  };
  check("first counts");
  // Nothing has changed since the first check, so this one tests that repeating a question gives
  // the same answer.
  check("counted again");

  std::mt19937 random(86);
  // Picks an index from 0 to n - 1. n must not be 0, since n - 1 would wrap round to the largest
  // size_t.
  auto any = [&](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(random)); };
  for (int round = 0; round < 12; ++round) {
    // Books take the values of other fixture books, a few go, a few come.
    for (int i = 0; i < 8; ++i) {
      const size_t at = any(objects.size());
      BookFix b = fixture[any(fixture.size())];
      // Keeps the book's own ID while all its other values come from a random fixture book, so a
      // single save can move it out of some counts and into others.
      b.bookID = objects[at]->stringForKey("bookID");
      applyBook(objects[at], b, folders);
    }
    if (round % 3 == 1 && objects.size() > 10) {
      const size_t at = any(objects.size());
      lib.main->deleteObject(objects[at]);
      // The deleted object has to leave the list as well, or a later round could pick it and write
      // values to it.
      objects.erase(objects.begin() + qsizetype(at));
    }
    for (int i = 0; i < 2; ++i) {
      BookFix b = fixture[any(fixture.size())];
      b.bookID = QStringLiteral("NEW-%1-%2").arg(round).arg(i);
      objects.push_back(lib.main->insertNewObject("Book"));
      applyBook(objects.back(), b, folders);
    }
    // No book row changes through this, yet each book in the folder changes its answer to the
    // folder.type tests. Counts adjusted by looking at changed books alone would go wrong here.
    // The type stays 3 in the rounds after.
    if (round == 5) folders[4]->setValue(3, "type");  // a user folder becomes a trash
    if (round == 8) {
      // A save that fails changes nothing, counts included.
      objects[0]->setValue(QString(2048, QChar('c')), "comment");
      // Alone this would change several counts. It shares the save with the overlong comment, so
      // it must not move any of them.
      objects[0]->setValue(qint64(4), "state");
      lib.store->setMaximumValueLength(1024);
      ASSERT_TRUE(lib.main->save());
      ASSERT_FALSE(lib.storage->save());
      lib.store->setMaximumValueLength(1 << 20);
      // Drops the changes the failed save left pending, in the parent first and then in the child.
      // Otherwise the next round would save them after all.
      lib.storage->reset();
      lib.main->reset();
      // The list is read again from the contexts, since it still names books inserted this round
      // that never reached the file.
      objects.clear();
      for (const auto& o : lib.main->executeFetchRequest(FetchRequest("Book"))) objects.push_back(o);
      folders.clear();
      // Fetched one by one to restore the order of kFolders, which applyBook needs for its
      // indexes. Had they come from one unsorted fetch, books could land in the wrong folders.
      for (const FolderFix& f : kFolders) {
        FetchRequest r("BookUserFolder");
        r.setPredicate(Key("folderID") == f.folderID);
        folders.push_back(lib.main->executeFetchRequest(r).at(0));
      }
      check("after a failed save");
      // Leaves out the save below; this round's changes are gone and have just been checked
      // against the file.
      continue;
    }
    ASSERT_TRUE(lib.saveAll());
    check("round " + std::to_string(round));
  }
}

}  // namespace
