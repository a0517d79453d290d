#include "foundation/ZKNXMLDocument.h"

#include <QXmlStreamReader>

ZKNXMLDocument::ZKNXMLDocument(const QString& document) : ZKNXMLNode(QString()) { parse(document); }

void ZKNXMLDocument::parse(const QString& text) {
  if (text.isEmpty()) return;
  const QByteArray utf8 = text.toUtf8();
  if (utf8.size() > kMaxDocumentBytes) return;

  QXmlStreamReader reader(utf8);
  reader.setNamespaceProcessing(false);
  parserDidStartDocument();
  while (!reader.atEnd()) {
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
        // No document type declarations: no entity definitions, nothing external.
        reader.raiseError(QStringLiteral("document type declarations are not accepted"));
        break;
      default:
        break;
    }
  }
  // On an error the tree keeps what was read before it; callers are not told.
  parserDidEndDocument();
}

void ZKNXMLDocument::parserDidStartDocument() {}

void ZKNXMLDocument::parserDidEndDocument() { parsingNode_.reset(); }

void ZKNXMLDocument::didStartElement(const QString& elementName) {
  auto node = ZKNXMLNode::create(elementName);
  if (numberOfChildren() == 0 || !parsingNode_)
    addChildNode(node);
  else
    parsingNode_->addChildNode(node);
  parsingNode_ = node;
}

void ZKNXMLDocument::didEndElement(const QString&) {
  auto root = childNodeAtIndex(0);
  if (!root || !parsingNode_) return;
  if (auto parent = root->parentNodeWithNode(parsingNode_)) parsingNode_ = parent;
}

void ZKNXMLDocument::foundCharacters(const QString& text) {
  if (parsingNode_) parsingNode_->appendCharacters(text);
}

QString ZKNXMLDocument::document() const {
  QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  if (auto root = childNodeAtIndex(0)) out += root->stringRepresentation();
  return out;
}
