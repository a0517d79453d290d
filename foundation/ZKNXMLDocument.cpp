#include "foundation/ZKNXMLDocument.h"

#include <QXmlStreamReader>

std::atomic<quint64> ZKNXMLDocument::parseCount_{0};

ZKNXMLDocument::ZKNXMLDocument(const QString& document) : ZKNXMLNode(QString()) { parse(document); }

void ZKNXMLDocument::parse(const QString& text) {
  if (text.isEmpty()) return;
  parseCount_.fetch_add(1, std::memory_order_relaxed);
  const QByteArray utf8 = text.toUtf8();
  if (utf8.size() > kMaxDocumentBytes) {
    error_ = QStringLiteral("document larger than %1 bytes").arg(kMaxDocumentBytes);
    return;
  }

  QXmlStreamReader reader(utf8);
  reader.setNamespaceProcessing(false);
  parserDidStartDocument();
  while (!reader.atEnd() && error_.isEmpty()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::StartElement:
        didStartElement(reader.qualifiedName().toString());
        break;
      case QXmlStreamReader::EndElement:
        didEndElement(reader.qualifiedName().toString());
        break;
      case QXmlStreamReader::Characters:
        // CDATA content is dropped, like comments and instructions.
        if (!reader.isCDATA()) foundCharacters(reader.text().toString());
        break;
      case QXmlStreamReader::DTD:
        // Yields nothing; external entities are never fetched.
        break;
      default:
        break;
    }
  }
  if (error_.isEmpty() && reader.hasError()) error_ = reader.errorString();
  // On an error the tree keeps what was read before it.
  parserDidEndDocument();
}

void ZKNXMLDocument::parserDidStartDocument() {}

void ZKNXMLDocument::parserDidEndDocument() { open_.clear(); }

void ZKNXMLDocument::setParsingNode(std::shared_ptr<ZKNXMLNode> node) {
  open_.clear();
  if (node) open_.push_back(std::move(node));
}

void ZKNXMLDocument::didStartElement(const QString& elementName) {
  if (!error_.isEmpty()) return;
  if (open_.size() >= kMaxDepth) {
    error_ = QStringLiteral("elements nested deeper than %1 levels").arg(kMaxDepth);
    return;
  }
  auto node = ZKNXMLNode::create(elementName);
  if (numberOfChildren() == 0 || open_.empty())
    addChildNode(node);
  else
    open_.back()->addChildNode(node);
  open_.push_back(std::move(node));
}

void ZKNXMLDocument::didEndElement(const QString&) {
  // The root's end leaves the root as the parsing node.
  if (open_.size() > 1) open_.pop_back();
}

void ZKNXMLDocument::foundCharacters(const QString& text) {
  if (!open_.empty()) open_.back()->appendCharacters(text);
}

QString ZKNXMLDocument::document() const {
  QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  if (auto root = childNodeAtIndex(0)) out += root->stringRepresentation();
  return out;
}
