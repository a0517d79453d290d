#pragma once

#include <QString>
#include <QVariantMap>
#include <memory>
#include <vector>

class ZKNXMLNode;
using ZKNXMLNodeList = std::vector<std::shared_ptr<ZKNXMLNode>>;

// One element of a small XML tree: a name, optional text and an ordered list
// of children. No attributes, no namespaces. Every edit of the children builds
// a new list, so a list handed out earlier never changes under its holder.
// A node may sit in two trees at once; identity is object identity.
class ZKNXMLNode : public std::enable_shared_from_this<ZKNXMLNode> {
public:
  explicit ZKNXMLNode(QString name, QString stringValue = QString());
  virtual ~ZKNXMLNode() = default;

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
  void setChildren(std::shared_ptr<const ZKNXMLNodeList> children) { children_ = std::move(children); }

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

protected:
  void replaceChildren(ZKNXMLNodeList list);
  void writeTo(QString& out) const;

private:
  QString name_;
  QString stringValue_;
  std::shared_ptr<const ZKNXMLNodeList> children_;
};

// Escapes text for element content: & < > and the tab, CR and LF that would
// otherwise break the tab- and line-framed forms the text travels in.
QString ZKNXMLEscapeText(const QString& text);
