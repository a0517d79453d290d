#pragma once

#include "foundation/ZKNXMLNode.h"

// A parsed XML document: a nameless node whose first child is the root
// element. Parsing keeps everything read before the first error and never
// reports it; text larger than the size bound, or with a document type
// declaration, gives an empty document.
class ZKNXMLDocument : public ZKNXMLNode {
public:
  // Reading states are small; anything larger is not one.
  static constexpr qsizetype kMaxDocumentBytes = 1 << 20;

  explicit ZKNXMLDocument(const QString& document = QString());

  static std::shared_ptr<ZKNXMLDocument> create(const QString& document = QString()) {
    return std::make_shared<ZKNXMLDocument>(document);
  }

  // The declaration followed by the first child's text form.
  QString document() const;

  // The element being filled while a parse runs; null afterwards.
  std::shared_ptr<ZKNXMLNode> parsingNode() const { return parsingNode_; }
  void setParsingNode(std::shared_ptr<ZKNXMLNode> node) { parsingNode_ = std::move(node); }

  // Parser events, in the order the parser reports them.
  void parserDidStartDocument();
  void parserDidEndDocument();
  void didStartElement(const QString& elementName);
  void didEndElement(const QString& elementName);
  void foundCharacters(const QString& text);

private:
  void parse(const QString& text);

  std::shared_ptr<ZKNXMLNode> parsingNode_;
};
