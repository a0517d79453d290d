#include "library/ZKNCondition.h"

#include "platform/core/Strings.h"

namespace {

const QString kViewer = QStringLiteral("viewer");
const QString kBookmarks = QStringLiteral("bookmarks");
const QString kBookmark = QStringLiteral("bookmark");
const QString kMarkers = QStringLiteral("markers");
const QString kMarker = QStringLiteral("marker");
const QString kTextMarkers = QStringLiteral("textmarkers");
const QString kTextMarker = QStringLiteral("textmarker");
const QString kNumber = QStringLiteral("number");
const QString kPage = QStringLiteral("page");
const QString kPageToBookmark = QStringLiteral("pagetobookmark");
const QString kFontSize = QStringLiteral("fontsize");
const QString kIndex = QStringLiteral("index");
const QString kColor = QStringLiteral("color");
const QString kComment = QStringLiteral("comment");
const QString kDate = QStringLiteral("date");
const QString kReadFinish = QStringLiteral("readfinish");
const QString kFinishDate = QStringLiteral("finishdate");

constexpr uint32_t kFill[8] = {0xFFC0C0C0, 0xFFC0C0FE, 0xFFFEC1C0, 0xFFFEC0FF,
                               0xFFC1FFC0, 0xFFBFFFFF, 0xFFFFFFBF, 0xFFFFFFFF};
constexpr uint32_t kStrong[8] = {0xFF929292, 0xFF0432FF, 0xFFFF2600, 0xFFFE40FF,
                                 0xFF1BF900, 0xFF0DFCFF, 0xFFFFFB00, 0xFFDFD8DF};

QString rawText(const std::shared_ptr<ZKNXMLNode>& node) { return node ? node->stringValue() : QString(); }

QString textOrEmpty(const std::shared_ptr<ZKNXMLNode>& parent, const QString& name) {
  QString t = rawText(parent->firstChildNodeWithName(name));
  return t.isNull() ? QStringLiteral("") : t;
}

qint64 integerOf(const std::shared_ptr<ZKNXMLNode>& parent, const QString& name) {
  return platform::integerValue(rawText(parent->firstChildNodeWithName(name)));
}

}  // namespace

uint32_t ZKNMarkerFillColorValue(qint64 colorIndex) {
  return colorIndex >= 0 && colorIndex < 8 ? kFill[colorIndex] : 0xFFFFFFFF;
}

uint32_t ZKNMarkerStrongColorValue(qint64 colorIndex) {
  return colorIndex >= 0 && colorIndex < 8 ? kStrong[colorIndex] : 0xFFFFFFFF;
}

static QString orEmpty(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

QVariantMap ZKNConditionMarkerDictionaryMake(qint64 index, qint64 color, const QString& comment,
                                             const QString& date, qint64 fontsize, qint64 originalindex,
                                             const QString& pageindex) {
  return {{kIndex, index},
          {kColor, color},
          {kComment, orEmpty(comment)},
          {kDate, orEmpty(date)},
          {kFontSize, fontsize},
          {QStringLiteral("originalindex"), originalindex},
          {QStringLiteral("pageindex"), orEmpty(pageindex)}};
}

QVariantMap ZKNConditionTextMarkerDictionaryMake(qint64 uniquekey, const QString& comment, qint64 startoffset,
                                                 qint64 endoffset, const QString& date, qint64 color) {
  return {{QStringLiteral("uniquekey"), uniquekey},
          {kComment, platform::prefixUtf16(orEmpty(comment), 20)},
          {QStringLiteral("startoffset"), startoffset},
          {QStringLiteral("endoffset"), endoffset},
          {kDate, orEmpty(date)},
          {kColor, color}};
}

// --- containers ---------------------------------------------------------------

std::shared_ptr<ZKNXMLNode> ZKNCondition::viewerNode() {
  auto first = childNodeAtIndex(0);
  if (first && first->name() == kViewer) return first;
  auto viewer = ZKNXMLNode::create(kViewer);
  setChildren(nullptr);
  addChildNode(viewer);
  return viewer;
}

std::shared_ptr<ZKNXMLNode> ZKNCondition::container(const std::shared_ptr<ZKNXMLNode>& parent,
                                                    const QString& name) {
  if (auto found = parent->firstChildNodeWithName(name)) return found;
  auto node = ZKNXMLNode::create(name);
  parent->addChildNode(node);
  return node;
}

std::shared_ptr<ZKNXMLNode> ZKNCondition::bookmarksNode() { return container(viewerNode(), kBookmarks); }
std::shared_ptr<ZKNXMLNode> ZKNCondition::bookmarkNode() { return container(bookmarksNode(), kBookmark); }
std::shared_ptr<ZKNXMLNode> ZKNCondition::markersNode() { return container(viewerNode(), kMarkers); }
std::shared_ptr<ZKNXMLNode> ZKNCondition::textMarkersNode() { return container(viewerNode(), kTextMarkers); }

// --- values -------------------------------------------------------------------

QString ZKNCondition::textOf(const std::shared_ptr<ZKNXMLNode>& parent, const QString& name) {
  QString t = rawText(parent->firstChildNodeWithName(name));
  return t.isEmpty() ? QString() : t;
}

void ZKNCondition::replaceValue(const std::shared_ptr<ZKNXMLNode>& parent, const QString& name,
                                const QString& value) {
  parent->setChildNode(ZKNXMLNode::create(name, value));
}

QString ZKNCondition::page() { return textOf(viewerNode(), kPage); }
void ZKNCondition::setPage(const QString& v) { replaceValue(viewerNode(), kPage, v); }
QString ZKNCondition::pageToBookmark() { return textOf(viewerNode(), kPageToBookmark); }
void ZKNCondition::setPageToBookmark(const QString& v) { replaceValue(viewerNode(), kPageToBookmark, v); }
QString ZKNCondition::fontSize() { return textOf(viewerNode(), kFontSize); }
void ZKNCondition::setFontSize(const QString& v) { replaceValue(viewerNode(), kFontSize, v); }
QString ZKNCondition::lastAccess() { return textOf(viewerNode(), QStringLiteral("lastaccess")); }
void ZKNCondition::setLastAccess(const QString& v) { replaceValue(viewerNode(), QStringLiteral("lastaccess"), v); }
QString ZKNCondition::finishDate() { return textOf(viewerNode(), kFinishDate); }
void ZKNCondition::setFinishDate(const QString& v) { replaceValue(viewerNode(), kFinishDate, v); }
QString ZKNCondition::buyDate() { return textOf(viewerNode(), QStringLiteral("buydate")); }
void ZKNCondition::setBuyDate(const QString& v) { replaceValue(viewerNode(), QStringLiteral("buydate"), v); }
QString ZKNCondition::readingDirection() { return textOf(viewerNode(), QStringLiteral("readingdirection")); }
void ZKNCondition::setReadingDirection(const QString& v) {
  replaceValue(viewerNode(), QStringLiteral("readingdirection"), v);
}

bool ZKNCondition::isReadFinish() {
  const QString t = textOf(viewerNode(), kReadFinish);
  return !t.isEmpty() && platform::boolValue(t);
}
void ZKNCondition::setReadFinish(bool finished) {
  replaceValue(viewerNode(), kReadFinish, finished ? QStringLiteral("true") : QStringLiteral("false"));
}

qint64 ZKNCondition::maxFromWinState() {
  return platform::integerValue(textOf(viewerNode(), QStringLiteral("maxfromwinstate")));
}
void ZKNCondition::setMaxFromWinState(qint64 v) {
  replaceValue(viewerNode(), QStringLiteral("maxfromwinstate"), QString::number(v));
}

QString ZKNCondition::bookmarkIndex() { return textOf(bookmarkNode(), kIndex); }
void ZKNCondition::setBookmarkIndex(const QString& index) {
  replaceValue(bookmarkNode(), kIndex, index.isNull() ? QStringLiteral("-1") : index);
}
QString ZKNCondition::bookmarkPageToBookmark() { return textOf(bookmarkNode(), kPageToBookmark); }
void ZKNCondition::setBookmarkPageToBookmark(const QString& v) {
  replaceValue(bookmarkNode(), kPageToBookmark, v.isEmpty() ? QString() : v);
}

// --- markers ------------------------------------------------------------------

quint64 ZKNCondition::numberOfMarkers() { return markersNode()->numberOfChildNodesWithName(kMarker); }

static QVariantMap markerDictionary(const std::shared_ptr<ZKNXMLNode>& m) {
  if (!m || rawText(m->firstChildNodeWithName(kIndex)).isEmpty() ||
      rawText(m->firstChildNodeWithName(kColor)).isEmpty())
    return {};
  return ZKNConditionMarkerDictionaryMake(integerOf(m, kIndex), integerOf(m, kColor), textOrEmpty(m, kComment),
                                          textOrEmpty(m, kDate), integerOf(m, kFontSize),
                                          integerOf(m, QStringLiteral("originalindex")),
                                          textOrEmpty(m, QStringLiteral("pageindex")));
}

QVariantMap ZKNCondition::markerAtIndex(quint64 index) {
  return markerDictionary(markersNode()->childNodeWithName(kMarker, index));
}

QVariantList ZKNCondition::markers() {
  QVariantList out;
  if (auto list = markersNode()->childNodesWithName(kMarker))
    for (const auto& m : *list) {
      QVariantMap d = markerDictionary(m);
      if (!d.isEmpty()) out << d;
    }
  return out;
}

void ZKNCondition::addMarker(const QVariantMap& marker) {
  auto node = ZKNXMLNode::create(kMarker);
  node->addChildrenWithDictionary(marker);
  markersNode()->addChildNode(node);
}

void ZKNCondition::setMarkers(const QVariantList& markers) {
  markersNode()->removeChildrenWithName(kMarker);
  for (const QVariant& m : markers) addMarker(m.toMap());
}

void ZKNCondition::removeMarkerAtIndex(quint64 index) { markersNode()->removeChildNodeAtIndex(index); }

void ZKNCondition::setMarkerPage(qint64 page, quint64 index) {
  if (auto m = markersNode()->childNodeWithName(kMarker, index))
    m->setChildNode(ZKNXMLNode::create(kIndex, QString::number(page)));
}

void ZKNCondition::setMarkerComment(const QString& comment, quint64 index) {
  if (auto m = markersNode()->childNodeWithName(kMarker, index))
    m->setChildNode(ZKNXMLNode::create(kComment, comment));
}

bool ZKNCondition::verifyMarkers() {
  auto markers = markersNode();
  bool removed = false;
  while (markers->numberOfChildren() > 8) {
    markers->removeChildNodeAtIndex(8);
    removed = true;
  }
  return removed;
}

// --- text markers -------------------------------------------------------------

quint64 ZKNCondition::numberOfTextMarkers() { return textMarkersNode()->numberOfChildNodesWithName(kTextMarker); }

static QVariantMap textMarkerDictionary(const std::shared_ptr<ZKNXMLNode>& m) {
  return {{QStringLiteral("uniquekey"), integerOf(m, QStringLiteral("uniquekey"))},
          {kComment, textOrEmpty(m, kComment)},
          {QStringLiteral("startoffset"), integerOf(m, QStringLiteral("startoffset"))},
          {QStringLiteral("endoffset"), integerOf(m, QStringLiteral("endoffset"))},
          {kDate, textOrEmpty(m, kDate)},
          {kColor, integerOf(m, kColor)}};
}

QVariantMap ZKNCondition::textMarkerAtIndex(quint64 index) {
  auto m = textMarkersNode()->childNodeWithName(kTextMarker, index);
  return m ? textMarkerDictionary(m) : QVariantMap();
}

QVariantList ZKNCondition::textMarkers() {
  QVariantList out;
  if (auto list = textMarkersNode()->childNodesWithName(kTextMarker))
    for (const auto& m : *list) out << textMarkerDictionary(m);
  return out;
}

void ZKNCondition::updateTextMarkerNumber() {
  auto tm = textMarkersNode();
  tm->setChildNode(ZKNXMLNode::create(kNumber, QString::number(tm->numberOfChildNodesWithName(kTextMarker))));
}

void ZKNCondition::addTextMarker(const QVariantMap& marker) {
  auto node = ZKNXMLNode::create(kTextMarker);
  node->addChildrenWithDictionary(marker);
  textMarkersNode()->addChildNode(node);
  updateTextMarkerNumber();
}

void ZKNCondition::removeTextMarkerAtIndex(quint64 index) {
  textMarkersNode()->removeChildNodeAtIndex(index);
  updateTextMarkerNumber();
}

void ZKNCondition::setTextMarkers(const QVariantList& markers) {
  textMarkersNode()->removeChildrenWithName(kTextMarker);
  if (markers.isEmpty()) {
    updateTextMarkerNumber();
    return;
  }
  for (const QVariant& m : markers) addTextMarker(m.toMap());
}

// --- pieces -------------------------------------------------------------------

std::shared_ptr<ZKNConditionNode> ZKNCondition::conditionNodeWithNumber(quint64 number) {
  auto node = ZKNConditionNode::createWithNumber(number);
  if (!node) return nullptr;
  auto root = node->childNodeAtIndex(0);
  auto appendChildrenOf = [&](const std::shared_ptr<ZKNXMLNode>& from) {
    if (auto list = from->children())
      for (const auto& c : *list) root->addChildNode(c);  // shared, not copied
  };
  auto viewer = viewerNode();
  switch (number) {
    case 1: {
      QString page = rawText(viewer->firstChildNodeWithName(kPage));
      root->addChildNode(ZKNXMLNode::create(kPage, page.isEmpty() ? QStringLiteral("0") : page));
      root->addChildNode(ZKNXMLNode::create(kPageToBookmark, rawText(viewer->firstChildNodeWithName(kPageToBookmark))));
      root->addChildNode(ZKNXMLNode::create(kFontSize, rawText(viewer->firstChildNodeWithName(kFontSize))));
      break;
    }
    case 2: appendChildrenOf(bookmarksNode()); break;
    case 3: appendChildrenOf(markersNode()); break;
    case 4: appendChildrenOf(textMarkersNode()); break;
    case 5:
      root->addChildNode(ZKNXMLNode::create(kReadFinish, rawText(viewer->firstChildNodeWithName(kReadFinish))));
      root->addChildNode(ZKNXMLNode::create(kFinishDate, rawText(viewer->firstChildNodeWithName(kFinishDate))));
      break;
  }
  return node;
}

void ZKNCondition::overwriteConditionNode(const ZKNConditionNode& node) {
  auto r = node.childNodeAtIndex(0);
  if (!r) return;  // a piece without any element carries nothing to apply
  auto replaceFrom = [&](std::initializer_list<QString> names) {
    auto viewer = viewerNode();
    for (const QString& name : names)
      if (auto c = r->firstChildNodeWithName(name)) viewer->setChildNode(c);
  };
  auto replaceList = [&](const std::shared_ptr<ZKNXMLNode>& target, const QString& element) {
    target->removeChildrenWithName(element);
    if (auto list = r->children())
      for (const auto& c : *list) {
        // A received count replaces ours rather than standing beside it.
        if (element == kTextMarker && c->name() == kNumber)
          target->setChildNode(c);
        else
          target->addChildNode(c);
      }
  };
  switch (node.number()) {
    case 1: replaceFrom({kPage, kPageToBookmark, kFontSize}); break;
    case 2: replaceList(bookmarksNode(), kBookmark); break;
    case 3: replaceList(markersNode(), kMarker); break;
    case 4: replaceList(textMarkersNode(), kTextMarker); break;
    case 5: replaceFrom({kReadFinish, kFinishDate}); break;
    default: break;
  }
}

// --- ZKNConditionNode ---------------------------------------------------------

QString ZKNConditionNode::rootNameForNumber(quint64 number) {
  switch (number) {
    case 1: return QStringLiteral("readinfo");
    case 2: return kBookmarks;
    case 3: return kMarkers;
    case 4: return kTextMarkers;
    case 5: return QStringLiteral("readendinfo");
    default: return QString();
  }
}

std::shared_ptr<ZKNConditionNode> ZKNConditionNode::createWithNumber(quint64 number) {
  const QString root = rootNameForNumber(number);
  if (root.isNull()) return nullptr;
  auto node = std::make_shared<ZKNConditionNode>(number, QString());
  node->addChildNode(ZKNXMLNode::create(root));
  return node;
}

QString ZKNConditionNode::nodeDocument() const {
  auto root = childNodeAtIndex(0);
  return root ? root->stringRepresentation() : QStringLiteral("");
}
