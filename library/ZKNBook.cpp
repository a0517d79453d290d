/*
 * Gives a stored Book record its typed interface: fields are read from and written to the managed
 * object, and wrappers are obtained through a registry keyed by that object. The reading state is
 * one text field, the condition; an edit takes a private copy of its parsed tree, changes it and
 * writes the whole document back. Some of that state is mirrored in flag fields, which updateFlags
 * can recompute from the condition and the book ID. Cover and spine images are fetched from the
 * book file on demand and then kept in the record.
 */
#include "library/ZKNBook.h"

#include <QDebug>

#include "library/ZKNBookManager.h"
#include "library/ZKNBookUserFolder.h"
#include "library/ZKNCondition.h"
#include "library/ZKNObjectRegistry.h"
#include "library/neighbours/ZKNContainerFiles.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"

using platform::ComparisonResult;

namespace {

const QString kBookID = QStringLiteral("bookID");
const QString kFileName = QStringLiteral("fileName");
const QString kState = QStringLiteral("state");

// Compares instead of subtracting, so values far apart cannot overflow.
ComparisonResult compareInts(qint64 a, qint64 b) {
  return a < b ? ComparisonResult::Ascending : (a > b ? ComparisonResult::Descending : ComparisonResult::Same);
}

}  // namespace

// ---- identity ----

ZKNBook::ZKNBook(Token, std::shared_ptr<platform::ManagedObject> object) : object_(std::move(object)) {}

// object_ is still alive in the destructor's body, so its address is valid as the registry key to
// drop.
ZKNBook::~ZKNBook() { ZKNObjectRegistry<ZKNBook>::forget(object_.get()); }

std::shared_ptr<ZKNBook> ZKNBook::bookWithObject(const std::shared_ptr<platform::ManagedObject>& object) {
  if (!object || object->entity().name() != EntityName) return nullptr;
  // The constructor is public for make_shared, but Token is private, so code outside the class has
  // to come through here and cannot make a second wrapper for an object.
  return ZKNObjectRegistry<ZKNBook>::wrapperFor(
      object, [](const auto& o) { return std::make_shared<ZKNBook>(Token{}, o); });
}

std::shared_ptr<ZKNBook> ZKNBook::insertNewBook(const std::shared_ptr<platform::ManagedObjectContext>& context) {
  if (!context) return nullptr;
  return bookWithObject(context->insertNewObject(EntityName));
}

const QVariant& ZKNBook::hot(HotKey key) const {
  // Must stay in the order of the HotKey enum, since the same number indexes both.
  static const char* const names[HotKeyCount] = {"bookID", "bookNameKana", "writerNameKana", "buyDateTime",
                                                 "state",  "titleID",      "openedTime"};
  struct IndexCache {
    const platform::EntityDescription* entity = nullptr;
    int index[HotKeyCount] = {};
  };
  // One cache per thread, so no lock is needed. It remembers a single entity description by
  // address; meeting another one refills every index.
  thread_local IndexCache cache;
  const platform::EntityDescription& entity = object_->entity();
  if (cache.entity != &entity) {
    for (int k = 0; k < HotKeyCount; ++k) cache.index[k] = entity.attributeIndex(QString::fromLatin1(names[k]));
    cache.entity = &entity;
  }
  // The function returns a reference, so the null value it gives for a missing attribute has to
  // outlive the call.
  static const QVariant absent;
  const int i = cache.index[key];
  const auto& values = object_->storedValues();
  // Covers an attribute the entity does not have (negative index) and an object whose stored
  // values end before the index.
  return i >= 0 && size_t(i) < values.size() ? values[size_t(i)] : absent;
}

QVariant ZKNBook::tileValueForKey(const QString& key) const {
  // The folder's value keys first, without a search by name.
  if (key == QLatin1String("bookNameKana")) return hot(HotBookNameKana);
  if (key == QLatin1String("writerNameKana")) return hot(HotWriterNameKana);
  if (key == QLatin1String("buyDateTime")) return hot(HotBuyDateTime);
  if (key == QLatin1String("openedTime")) return hot(HotOpenedTime);
  // A key that is no attribute of the entity gives an invalid QVariant and never reaches
  // valueForKey.
  if (object_->entity().attributeIndex(key) < 0) return {};
  return object_->valueForKey(key);
}

bool ZKNBook::setBookID(const QString& bookID) {
  // Null skips the check and clears the field. An empty but non-null string is checked like any
  // other ID.
  if (!bookID.isNull() && !ZKNBookIDIsValid(bookID)) {
    qWarning() << "refusing book ID" << bookID;
    return false;
  }
  setString(bookID, kBookID);
  return true;
}

bool ZKNBook::setFileName(const QString& fileName) {
  if (!fileName.isNull() && !ZKNFileNameIsValid(fileName)) {
    qWarning() << "refusing file name" << fileName;
    return false;
  }
  setString(fileName, kFileName);
  return true;
}

qint64 ZKNBook::titleIDValue(qint64 absent) const {
  const QVariant& v = hot(HotTitleID);
  // A stored 0 comes back as 0 and stays distinct from a missing ID, unlike in titleIDCompare,
  // where a missing ID counts as 0.
  return v.isNull() ? absent : v.toLongLong();
}

std::shared_ptr<ZKNBookUserFolder> ZKNBook::folder() const {
  return ZKNBookUserFolder::folderWithObject(object_->objectForKey(QStringLiteral("folder")));
}

void ZKNBook::setFolder(const std::shared_ptr<ZKNBookUserFolder>& folder) {
  // A null folder clears the relation.
  object_->setObject(folder ? folder->managedObject() : nullptr, QStringLiteral("folder"));
}

std::vector<std::shared_ptr<ZKNBookLinkJump>> ZKNBook::linkJumps() const {
  std::vector<std::shared_ptr<ZKNBookLinkJump>> out;
  // Keeps the order the store delivers; a caller that needs the jumps by index sorts them with
  // indexCompare.
  for (const auto& o : object_->objectsForKey(QStringLiteral("linkJumps"))) out.push_back(ZKNBookLinkJump::jumpWithObject(o));
  return out;
}

// ---- tests ----

bool ZKNBook::isBodyFormatZkn() const {
  const QVariant format = bookFormat();
  // A missing or zero bookFormat settles the answer without looking at bodyFormat. With bookFormat
  // 1 the text decides: "ZKN" passes, null fails.
  if (format.isNull() || format.toLongLong() == 0) return true;
  return bodyFormat().compare(QLatin1String("zkn"), Qt::CaseInsensitive) == 0 && !bodyFormat().isNull();
}

bool ZKNBook::isBodyFormatLvf() const {
  return !bodyFormat().isNull() && bodyFormat().compare(QLatin1String("lvf"), Qt::CaseInsensitive) == 0;
}

bool ZKNBook::isBodyFormatDotBook() const {
  return !bodyFormat().isNull() && bodyFormat().compare(QLatin1String("book"), Qt::CaseInsensitive) == 0;
}

bool ZKNBook::localMovable() const {
  auto f = folder();
  // The preinstall folder overrides the state. A book without a folder is judged by its state
  // alone.
  if (f && f->typeValue() == ZKNUserFolderTypePreinstall) return false;
  return stateValue() == ZKNBookStateLocal;
}

bool ZKNBook::cloudMovable() const {
  auto f = folder();
  if (f && f->typeValue() == ZKNUserFolderTypePreinstall) return false;
  return stateValue() == ZKNBookStateLocal || stateValue() == ZKNBookStateUploaded;
}

bool ZKNBook::isCloudDownloadable() {
  const QVariant v = downloadable();
  if (v.isNull()) {
    setDownloadable(true);
    return true;
  }
  return v.toBool();
}

// ---- reading state ----

std::shared_ptr<ZKNCondition> ZKNBook::parsedCondition() const {
  const QString text = condition();
  // Guards the cached text and tree, which const getters may refresh.
  std::lock_guard lock(conditionMutex_);
  // QString treats null and empty as equal, so nullness is compared separately; a change from null
  // to "" is parsed again.
  if (!parsedCondition_ || text != parsedConditionText_ || text.isNull() != parsedConditionText_.isNull()) {
    parsedCondition_ = ZKNCondition::create(text);
    parsedConditionText_ = text;
  }
  // Reads may add containers in memory, which a later write must not pick up.
  return parsedCondition_->copy();
}

// Leaves the cached tree alone: the next parsedCondition finds that the text differs and parses it
// anew.
void ZKNBook::storeCondition(const ZKNCondition& c) { setCondition(c.document()); }

// Each generated setter is a full cycle of copy, edit and store. To change several values at once,
// edit one copy and store it once, as verifyCondition does.
#define ZKN_CONDITION_STRING(getter, setter)             \
  QString ZKNBook::getter() const { return parsedCondition()->getter(); } \
  void ZKNBook::setter(const QString& v) {               \
    auto c = parsedCondition();                          \
    c->setter(v);                                        \
    storeCondition(*c);                                  \
  }
ZKN_CONDITION_STRING(page, setPage)
ZKN_CONDITION_STRING(pageToBookmark, setPageToBookmark)
ZKN_CONDITION_STRING(fontSize, setFontSize)
ZKN_CONDITION_STRING(finishDate, setFinishDate)
ZKN_CONDITION_STRING(lastAccess, setLastAccess)
#undef ZKN_CONDITION_STRING

QString ZKNBook::bookmarkIndex() const { return parsedCondition()->bookmarkIndex(); }

void ZKNBook::setBookmarkIndex(const QString& v) {
  auto c = parsedCondition();
  c->setBookmarkIndex(v);
  storeCondition(*c);
  // "0" is a valid bookmark and raises the flag; "-1" and an empty string lower it. The flag
  // follows this value alone, whereas updateFlags also considers the page bookmark. No
  // notification is posted here.
  setFlagBookmark(!v.isEmpty() && platform::integerValue(v) >= 0);
}

QString ZKNBook::bookmarkPageToBookmark() const { return parsedCondition()->bookmarkPageToBookmark(); }

void ZKNBook::setBookmarkPageToBookmark(const QString& v) {
  auto c = parsedCondition();
  c->setBookmarkPageToBookmark(v);
  storeCondition(*c);
  setFlagBookmark(!v.isEmpty());
}

bool ZKNBook::isReadFinish() const { return parsedCondition()->isReadFinish(); }

void ZKNBook::setReadFinish(bool v) {
  auto c = parsedCondition();
  c->setReadFinish(v);
  storeCondition(*c);
  setFlagReadEnd(v);
}

bool ZKNBook::isReadingDirectionHorizontal() const {
  // Any other direction, a missing one included, reads as not horizontal.
  return parsedCondition()->readingDirection() == QLatin1String("hltr");
}

void ZKNBook::setReadingDirectionHorizontal(bool v) {
  auto c = parsedCondition();
  c->setReadingDirection(v ? QStringLiteral("hltr") : QStringLiteral("vltr"));
  storeCondition(*c);
}

quint64 ZKNBook::numberOfMarkers() const { return parsedCondition()->numberOfMarkers(); }
QVariantMap ZKNBook::markerAtIndex(quint64 index) const { return parsedCondition()->markerAtIndex(index); }
QVariantList ZKNBook::markers() const { return parsedCondition()->markers(); }
QVariantList ZKNBook::textMarkers() const { return parsedCondition()->textMarkers(); }

// Declares a local c, so it can be used once per function body.
#define ZKN_CONDITION_CHANGE(body) \
  auto c = parsedCondition();      \
  c->body;                         \
  storeCondition(*c);
void ZKNBook::setMarkers(const QVariantList& m) { ZKN_CONDITION_CHANGE(setMarkers(m)) }
void ZKNBook::addMarker(const QVariantMap& m) { ZKN_CONDITION_CHANGE(addMarker(m)) }
void ZKNBook::removeMarkerAtIndex(quint64 i) { ZKN_CONDITION_CHANGE(removeMarkerAtIndex(i)) }
void ZKNBook::setMarkerPage(qint64 p, quint64 i) { ZKN_CONDITION_CHANGE(setMarkerPage(p, i)) }
void ZKNBook::setMarkerComment(const QString& t, quint64 i) { ZKN_CONDITION_CHANGE(setMarkerComment(t, i)) }
void ZKNBook::setTextMarkers(const QVariantList& m) { ZKN_CONDITION_CHANGE(setTextMarkers(m)) }
#undef ZKN_CONDITION_CHANGE

bool ZKNBook::verifyMarkers() {
  auto c = parsedCondition();
  // Whatever the check does to the copy reaches the record only when it returns true.
  if (!c->verifyMarkers()) return false;
  storeCondition(*c);
  return true;
}

// ---- flags and synchronisation ----

void ZKNBook::updateFlags() {
  auto c = parsedCondition();
  const QString index = c->bookmarkIndex();
  bool bookmark = !index.isEmpty() && platform::integerValue(index) >= 0;
  // Either kind of bookmark is enough: index "-1" with page bookmark "12" still gives true.
  if (!bookmark) bookmark = !c->bookmarkPageToBookmark().isEmpty();
  const bool readEnd = c->isReadFinish();
  const bool trial = ZKNBookIDIsTrial(bookID());

  // Posted only when a flag changed: the shelf just refreshes the tile.
  bool changed = false;
  auto store = [&](const QVariant& old, bool value, void (ZKNBook::*setter)(const QVariant&)) {
    // A flag never stored counts as changed even if the new value is false, so the first run fills
    // it in. A second run on the same condition writes nothing and posts nothing.
    if (old.isNull() || old.toBool() != value) {
      (this->*setter)(value);
      changed = true;
    }
  };
  store(flagBookmark(), bookmark, &ZKNBook::setFlagBookmark);
  store(flagReadEnd(), readEnd, &ZKNBook::setFlagReadEnd);
  store(flagTrial(), trial, &ZKNBook::setFlagTrial);
  // Posted once, after the three flags are stored, so observers never see a half-updated set.
  if (changed) platform::NotificationCenter::defaultCenter().postNotificationName(ZKNBookStateChangedNotification, this);
}

void ZKNBook::setModifiedFlagWithNumber(quint64 number) {
  // Shifting a 32-bit value by 32 or more is undefined.
  if (number > 31) return;
  // Adds one bit to those already set: flags 2 with number 3 give 2 | 8 = 10. The work is done
  // unsigned and then widened, so bit 31 does not turn the stored number negative.
  setModifiedFlags(qint64(quint32(modifiedFlags().toLongLong()) | (quint32(1) << number)));
}

std::vector<std::shared_ptr<ZKNConditionNode>> ZKNBook::modifiedConditionNodes() const {
  std::vector<std::shared_ptr<ZKNConditionNode>> nodes;
  const quint32 flags = quint32(modifiedFlags().toLongLong());
  if (flags == 0) return nodes;
  auto c = parsedCondition();
  // Bit n stands for condition node n, so flags 10 select nodes 1 and 3. Bit 0 and bits above 5
  // are ignored, and a node the tree does not return is left out. The flags themselves stay set
  // until clearModifedFlags.
  for (quint64 n = 1; n <= 5; ++n) {
    if (!(flags & (quint32(1) << n))) continue;
    if (auto node = c->conditionNodeWithNumber(n)) nodes.push_back(node);
  }
  return nodes;
}

void ZKNBook::overwriteCoditionNodes(const std::vector<std::shared_ptr<ZKNConditionNode>>& nodes) {
  if (nodes.empty()) return;
  auto c = parsedCondition();
  for (const auto& node : nodes)
    if (node) c->overwriteConditionNode(*node);
  // Must precede updateFlags, which parses the stored text and would otherwise compute the flags
  // from the old nodes.
  storeCondition(*c);
  updateFlags();
}

void ZKNBook::verifyCondition() {
  auto c = parsedCondition();
  // Called for their effect, not their result: such reads may add missing containers to the copy,
  // which the store below then makes permanent.
  c->viewerNode();
  c->bookmarksNode();
  // An empty page becomes "0" just as a null one does. The fields below are replaced only when
  // null, so the document ends up with an entry for each.
  if (c->page().isEmpty()) c->setPage(QStringLiteral("0"));
  if (c->lastAccess().isNull()) c->setLastAccess(QStringLiteral(""));
  if (c->pageToBookmark().isNull()) c->setPageToBookmark(QStringLiteral(""));
  if (c->fontSize().isNull()) c->setFontSize(QStringLiteral(""));
  storeCondition(*c);
}

// ---- images ----

platform::Image ZKNBook::imageFromFile(bool spine) {
  const QByteArray stored = spine ? spineImage() : thumbnailImage();
  // Bytes in the record win whatever the book's state, and no file is opened.
  if (!stored.isEmpty()) return platform::Image::fromData(stored);
  if (stateValue() != ZKNBookStateLocal) return {};
  auto manager = ZKNBookManager::sharedManager();
  if (!manager) return {};
  const QString path = manager->bookPathWithBook(*this);
  if (path.isNull()) return {};

  QByteArray data;
  // The extension picks the container reader, ignoring case; anything but "zknpre" is opened as
  // zknx. If no maker is installed or the file does not open, the result is a null image and the
  // record stays untouched.
  if (platform::pathExtension(path).compare(QLatin1String("zknpre"), Qt::CaseInsensitive) == 0) {
    auto& make = ZKNContainerFiles::zknpreMaker();
    auto file = make ? make() : nullptr;
    if (!file || !file->openInstanceWithPath(path)) return {};
    data = spine ? file->getSpineImageData() : file->getThumbnailImageData();
    file->closeInstance();
  } else {
    auto& make = ZKNContainerFiles::zknxMaker();
    auto file = make ? make() : nullptr;
    if (!file || !file->openInstanceWithPath(path)) return {};
    data = spine ? file->spineImageData() : file->thumbnailImageData();
    file->closeInstance();
  }
  // Nothing is stored for a file without the picture, so the next call opens the file again.
  if (data.isEmpty()) return {};
  if (spine)
    setSpineImage(data);
  else
    setThumbnailImage(data);
  // The encoded bytes were stored above, so later calls return early from the record.
  return platform::Image::fromData(data);
}

platform::Image ZKNBook::thumbnailImageFromFile() { return imageFromFile(false); }
platform::Image ZKNBook::spineImageFromFile() { return imageFromFile(true); }

// ---- comparisons ----

ComparisonResult ZKNBook::volumeIndexCompare(const ZKNBook& other) const {
  // A missing volume index counts as 0.
  return compareInts(volumeIndex().toLongLong(), other.volumeIndex().toLongLong());
}

ComparisonResult ZKNBook::trialCompare(const ZKNShelfTile& other) const {
  // Same here means that the tiles cannot be ranked by this criterion, not that they are equal;
  // the two comparisons below do likewise for kinds they do not handle.
  if (!other.isBookItem()) return ComparisonResult::Same;
  const bool a = ZKNBookIDIsTrial(bookID()), b = ZKNBookIDIsTrial(other.bookID());
  if (a == b) return ComparisonResult::Same;
  // A trial book ranks after a full one in ascending order.
  return a ? ComparisonResult::Descending : ComparisonResult::Ascending;
}

ComparisonResult ZKNBook::bookIDCompare(const ZKNShelfTile& other) const {
  if (other.tileKind() != ZKNShelfTileKind::Book) return ComparisonResult::Same;
  return platform::compare(bookID(), other.bookID());
}

ComparisonResult ZKNBook::titleIDCompare(const ZKNShelfTile& other) const {
  // The kind check is what makes the static_cast valid. A trunk book is another type, so its title
  // ID is read by key through the tile interface.
  if (other.tileKind() == ZKNShelfTileKind::Book)
    return compareInts(titleID().toLongLong(), static_cast<const ZKNBook&>(other).titleID().toLongLong());
  if (other.tileKind() == ZKNShelfTileKind::TrunkBook)
    return compareInts(titleID().toLongLong(), other.tileValueForKey(QStringLiteral("titleID")).toLongLong());
  return ComparisonResult::Same;
}

// ---- link jumps ----

ZKNBookLinkJump::~ZKNBookLinkJump() { ZKNObjectRegistry<ZKNBookLinkJump>::forget(object_.get()); }

std::shared_ptr<ZKNBookLinkJump> ZKNBookLinkJump::jumpWithObject(const std::shared_ptr<platform::ManagedObject>& object) {
  // Null and objects of other entities give null, as in bookWithObject.
  if (!object || object->entity().name() != EntityName) return nullptr;
  return ZKNObjectRegistry<ZKNBookLinkJump>::wrapperFor(
      object, [](const auto& o) { return std::make_shared<ZKNBookLinkJump>(Token{}, o); });
}

ComparisonResult ZKNBookLinkJump::indexCompare(const ZKNBookLinkJump& other) const {
  // A missing index counts as 0 and so sorts ahead of the positive ones.
  return compareInts(index().toLongLong(), other.index().toLongLong());
}
