#pragma once

#include "foundation/ZKNXMLNode.h"

#include <atomic>

// A parsed XML document: a nameless node whose first child is the root
// element. Parsing keeps everything read before the first error; text larger
// than the size bound gives an empty document. A document type declaration
// yields nothing and the parse goes on past it.
class ZKNXMLDocument : public ZKNXMLNode {
public:
  // Reading states are small; anything larger is not one.
  static constexpr qsizetype kMaxDocumentBytes = 1 << 20;
  // Reading states are a few levels deep; deeper input is hostile and is
  // cut here, with what was read above the limit kept.
  static constexpr size_t kMaxDepth = 256;

  explicit ZKNXMLDocument(const QString& document = QString());

  static std::shared_ptr<ZKNXMLDocument> create(const QString& document = QString()) {
    return std::make_shared<ZKNXMLDocument>(document);
  }

  // The declaration followed by the first child's text form.
  QString document() const;

  // The element being filled while a parse runs; null afterwards.
  std::shared_ptr<ZKNXMLNode> parsingNode() const { return open_.empty() ? nullptr : open_.back(); }
  // Makes `node` the only open element.
  void setParsingNode(std::shared_ptr<ZKNXMLNode> node);

  // Why the parse stopped early; empty when it read the whole text. The tree
  // keeps what was read before the stop either way.
  const QString& errorString() const { return error_; }

  // Texts parsed in this process, for tests that check a parse is not repeated.
  static quint64 parseCount() { return parseCount_.load(std::memory_order_relaxed); }

  // Parser events, in the order the parser reports them.
  void parserDidStartDocument();
  void parserDidEndDocument();
  void didStartElement(const QString& elementName);
  void didEndElement(const QString& elementName);
  void foundCharacters(const QString& text);

private:
  void parse(const QString& text);

  // The chain of open elements, root first; its last entry is parsingNode.
  // Nodes may be shared between trees, so the chain, not the node, knows
  // the parent.
  std::vector<std::shared_ptr<ZKNXMLNode>> open_;
  QString error_;
  static std::atomic<quint64> parseCount_;
};
