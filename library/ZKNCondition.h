#pragma once

#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <memory>

#include "foundation/ZKNXMLDocument.h"

// Colour of a marker's index 0..7 as 32-bit ARGB; other indexes are white.
uint32_t ZKNMarkerFillColorValue(qint64 colorIndex);
uint32_t ZKNMarkerStrongColorValue(qint64 colorIndex);

// The dictionaries that addMarker() and addTextMarker() take.
QVariantMap ZKNConditionMarkerDictionaryMake(qint64 index, qint64 color, const QString& comment,
                                             const QString& date, qint64 fontsize, qint64 originalindex,
                                             const QString& pageindex);
QVariantMap ZKNConditionTextMarkerDictionaryMake(qint64 uniquekey, const QString& comment, qint64 startoffset,
                                                 qint64 endoffset, const QString& date, qint64 color);

class ZKNConditionNode;

// A book's reading state: an XML document under a `viewer` root. The element
// changed last is written last; readers find elements by name only.
class ZKNCondition : public ZKNXMLDocument {
public:
  using ZKNXMLDocument::ZKNXMLDocument;

  static std::shared_ptr<ZKNCondition> create(const QString& document = QString()) {
    return std::make_shared<ZKNCondition>(document);
  }

  // An independent copy of the tree, without parsing.
  std::shared_ptr<ZKNCondition> copy() const {
    auto c = create();
    c->copyChildrenFrom(*this);
    return c;
  }

  // Containers, made (in memory) when missing. A document whose first
  // element is not `viewer` is replaced by a fresh `viewer`, since only the
  // first element is ever written.
  std::shared_ptr<ZKNXMLNode> viewerNode();
  std::shared_ptr<ZKNXMLNode> bookmarksNode();
  std::shared_ptr<ZKNXMLNode> bookmarkNode();
  std::shared_ptr<ZKNXMLNode> markersNode();
  std::shared_ptr<ZKNXMLNode> textMarkersNode();

  QString page();
  void setPage(const QString& page);
  QString pageToBookmark();
  void setPageToBookmark(const QString& value);
  QString fontSize();
  void setFontSize(const QString& value);
  QString lastAccess();
  void setLastAccess(const QString& value);
  QString finishDate();
  void setFinishDate(const QString& value);
  QString buyDate();
  void setBuyDate(const QString& value);
  QString readingDirection();
  void setReadingDirection(const QString& value);
  bool isReadFinish();
  void setReadFinish(bool finished);
  qint64 maxFromWinState();
  void setMaxFromWinState(qint64 value);
  // "-1" when there is no bookmark.
  QString bookmarkIndex();
  void setBookmarkIndex(const QString& index);
  QString bookmarkPageToBookmark();
  void setBookmarkPageToBookmark(const QString& value);

  quint64 numberOfMarkers();
  // Empty when there is no such marker or it lacks `index` or `color`.
  QVariantMap markerAtIndex(quint64 index);
  QVariantList markers();
  void addMarker(const QVariantMap& marker);
  void setMarkers(const QVariantList& markers);
  void removeMarkerAtIndex(quint64 index);
  void setMarkerPage(qint64 page, quint64 index);
  void setMarkerComment(const QString& comment, quint64 index);
  // Keeps at most 8 children of `markers`; true when any were removed.
  bool verifyMarkers();

  quint64 numberOfTextMarkers();
  QVariantMap textMarkerAtIndex(quint64 index);
  QVariantList textMarkers();
  void addTextMarker(const QVariantMap& marker);
  void removeTextMarkerAtIndex(quint64 index);
  void setTextMarkers(const QVariantList& markers);

  // Piece 1..5 of this state for synchronisation; null for other numbers.
  std::shared_ptr<ZKNConditionNode> conditionNodeWithNumber(quint64 number);
  // Applies a received piece by its number, whatever its root is called.
  void overwriteConditionNode(const ZKNConditionNode& node);

private:
  QString textOf(const std::shared_ptr<ZKNXMLNode>& parent, const QString& name);
  void replaceValue(const std::shared_ptr<ZKNXMLNode>& parent, const QString& name, const QString& value);
  std::shared_ptr<ZKNXMLNode> container(const std::shared_ptr<ZKNXMLNode>& parent, const QString& name);
  void updateTextMarkerNumber();
};

// One numbered piece of a reading state, exchanged with the store's service.
class ZKNConditionNode : public ZKNXMLDocument {
public:
  ZKNConditionNode(quint64 number, const QString& text) : ZKNXMLDocument(text), number_(number) {}

  // A node with the empty root of piece `number`; null for numbers outside 1..5.
  static std::shared_ptr<ZKNConditionNode> createWithNumber(quint64 number);
  // Parses the text; the root's name need not match the number.
  static std::shared_ptr<ZKNConditionNode> createWithNumber(quint64 number, const QString& text) {
    return std::make_shared<ZKNConditionNode>(number, text);
  }

  // The first element's text form, without a declaration; empty when none.
  QString nodeDocument() const;
  quint64 number() const { return number_; }
  void setNumber(quint64 number) { number_ = number; }

  // Root element name of piece 1..5; null for others.
  static QString rootNameForNumber(quint64 number);

private:
  quint64 number_ = 0;
};
