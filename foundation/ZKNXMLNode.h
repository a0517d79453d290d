#pragma once

#include <QString>
#include <QVariantMap>
#include <memory>
#include <vector>

class ZKNXMLNode;
using ZKNXMLNodeList = std::vector<std::shared_ptr<ZKNXMLNode>>;

// One element of a small XML tree: a name, optional text and an ordered list
// of children. No attributes, no namespaces. A list handed out by children()
// never changes under its holder: an edit copies the list only while someone
// else holds it, so appending to an unshared list is O(1).
// A node may sit in two trees at once; identity is object identity, and a
// node has no single parent to link to.
// Nothing here recurses over the depth of a tree: walking, writing and
// destroying use explicit stacks, so a deep tree costs heap, not stack.
class ZKNXMLNode : public std::enable_shared_from_this<ZKNXMLNode> {
public:
  explicit ZKNXMLNode(QString name, QString stringValue = QString());
  virtual ~ZKNXMLNode();
  ZKNXMLNode(const ZKNXMLNode&) = delete;
  ZKNXMLNode& operator=(const ZKNXMLNode&) = delete;

  static std::shared_ptr<ZKNXMLNode> create(const QString& name, const QString& stringValue = QString()) {
    return std::make_shared<ZKNXMLNode>(name, stringValue);
  }

  const QString& name() const { return name_; }
  // Null when no text was ever set or read.
  const QString& stringValue() const { return stringValue_; }
  void setStringValue(const QString& value) { stringValue_ = value; }
  void appendCharacters(const QString& text);

  // Null or empty both mean "no children".
  std::shared_ptr<const ZKNXMLNodeList> children() const { return children_; }
  void setChildren(std::shared_ptr<const ZKNXMLNodeList> children);

  quint64 numberOfChildren() const { return children_ ? children_->size() : 0; }
  std::shared_ptr<ZKNXMLNode> childNodeAtIndex(quint64 index) const;
  std::shared_ptr<ZKNXMLNode> firstChildNodeWithName(const QString& name) const;
  quint64 numberOfChildNodesWithName(const QString& name) const;
  std::shared_ptr<ZKNXMLNode> childNodeWithName(const QString& name, quint64 index) const;
  // Null (not an empty list) when no child has that name.
  std::shared_ptr<const ZKNXMLNodeList> childNodesWithName(const QString& name) const;

  void addChildNode(const std::shared_ptr<ZKNXMLNode>& node);
  // Strings become text children, numbers their 64-bit integer value in
  // decimal; other values are skipped. Keys in the map's (sorted) order.
  void addChildrenWithDictionary(const QVariantMap& dictionary);
  // Removes every child of the node's name, then appends the node.
  void setChildNode(const std::shared_ptr<ZKNXMLNode>& node);
  void removeChildNodeAtIndex(quint64 index);
  void removeChildrenWithName(const QString& name);

  // The element in the one compact form stored and synchronised.
  QString stringRepresentation() const;

  // The receiver or a descendant whose children contain `node`, depth first.
  std::shared_ptr<ZKNXMLNode> parentNodeWithNode(const std::shared_ptr<ZKNXMLNode>& node);

  // A copy of the element and everything under it; nodes shared inside the
  // tree are copied once per place they occur.
  std::shared_ptr<ZKNXMLNode> deepCopy() const;

protected:
  void replaceChildren(ZKNXMLNodeList list);
  // The list to edit in place: the own one when nobody else holds it,
  // otherwise a fresh copy that replaces it.
  ZKNXMLNodeList& editableChildren();
  void copyChildrenFrom(const ZKNXMLNode& from);

private:
  QString name_;
  QString stringValue_;
  // Only ever handed out as const; editableChildren() writes to it when it
  // is held here alone.
  std::shared_ptr<ZKNXMLNodeList> children_;
  // Set when the list came from setChildren(): the caller may still hold it
  // without sharing our count (a list it made and kept), so it is never
  // edited in place.
  bool childrenForeign_ = false;
};

// Escapes text for element content: & < > and the tab, CR and LF that would
// otherwise break the tab- and line-framed forms the text travels in.
QString ZKNXMLEscapeText(const QString& text);
