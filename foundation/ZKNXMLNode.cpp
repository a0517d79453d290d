#include "foundation/ZKNXMLNode.h"

#include <cmath>
#include <limits>

ZKNXMLNode::ZKNXMLNode(QString name, QString stringValue)
    : name_(std::move(name)), stringValue_(std::move(stringValue)) {}

void ZKNXMLNode::appendCharacters(const QString& text) {
  if (stringValue_.isNull())
    stringValue_ = text;
  else
    stringValue_ += text;
}

std::shared_ptr<ZKNXMLNode> ZKNXMLNode::childNodeAtIndex(quint64 index) const {
  if (!children_ || index >= children_->size()) return nullptr;
  return (*children_)[index];
}

std::shared_ptr<ZKNXMLNode> ZKNXMLNode::firstChildNodeWithName(const QString& name) const {
  if (!children_) return nullptr;
  for (const auto& child : *children_)
    if (child->name() == name) return child;
  return nullptr;
}

quint64 ZKNXMLNode::numberOfChildNodesWithName(const QString& name) const {
  quint64 n = 0;
  if (children_)
    for (const auto& child : *children_)
      if (child->name() == name) ++n;
  return n;
}

std::shared_ptr<ZKNXMLNode> ZKNXMLNode::childNodeWithName(const QString& name, quint64 index) const {
  if (!children_) return nullptr;
  for (const auto& child : *children_) {
    if (child->name() != name) continue;
    if (index == 0) return child;
    --index;
  }
  return nullptr;
}

std::shared_ptr<const ZKNXMLNodeList> ZKNXMLNode::childNodesWithName(const QString& name) const {
  if (!children_) return nullptr;
  ZKNXMLNodeList found;
  for (const auto& child : *children_)
    if (child->name() == name) found.push_back(child);
  if (found.empty()) return nullptr;
  return std::make_shared<const ZKNXMLNodeList>(std::move(found));
}

void ZKNXMLNode::replaceChildren(ZKNXMLNodeList list) {
  if (list.empty())
    children_.reset();
  else
    children_ = std::make_shared<const ZKNXMLNodeList>(std::move(list));
}

void ZKNXMLNode::addChildNode(const std::shared_ptr<ZKNXMLNode>& node) {
  if (!node) return;
  ZKNXMLNodeList list = children_ ? *children_ : ZKNXMLNodeList{};
  list.push_back(node);
  replaceChildren(std::move(list));
}

static bool isNumber(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
      return true;
    default:
      return false;
  }
}

// A number's 64-bit signed value: fractions dropped, out-of-range values held
// at the ends of the range.
static qint64 longLongOf(const QVariant& v) {
  if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
    double d = v.toDouble();
    if (std::isnan(d)) return 0;
    if (d >= 9223372036854775807.0) return std::numeric_limits<qint64>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(d);
  }
  if (v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong)
    return static_cast<qint64>(v.toULongLong());  // wraps, as a signed read of the bits does
  return v.toLongLong();
}

void ZKNXMLNode::addChildrenWithDictionary(const QVariantMap& dictionary) {
  if (dictionary.isEmpty()) return;
  ZKNXMLNodeList list = children_ ? *children_ : ZKNXMLNodeList{};
  const size_t before = list.size();
  for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
    const QVariant& value = it.value();
    if (value.typeId() == QMetaType::QString)
      list.push_back(create(it.key(), value.toString()));
    else if (isNumber(value))
      list.push_back(create(it.key(), QString::number(longLongOf(value))));
  }
  if (list.size() != before) replaceChildren(std::move(list));
}

void ZKNXMLNode::setChildNode(const std::shared_ptr<ZKNXMLNode>& node) {
  if (!node) return;
  ZKNXMLNodeList list;
  if (children_)
    for (const auto& child : *children_)
      if (child->name() != node->name()) list.push_back(child);
  list.push_back(node);
  replaceChildren(std::move(list));
}

void ZKNXMLNode::removeChildNodeAtIndex(quint64 index) {
  if (!children_ || index >= children_->size()) return;
  ZKNXMLNodeList list = *children_;
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  replaceChildren(std::move(list));
}

void ZKNXMLNode::removeChildrenWithName(const QString& name) {
  if (!children_) return;
  ZKNXMLNodeList list;
  for (const auto& child : *children_)
    if (child->name() != name) list.push_back(child);
  if (list.size() != children_->size()) replaceChildren(std::move(list));
}

QString ZKNXMLEscapeText(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    switch (c.unicode()) {
      case '&': out += QLatin1String("&amp;"); break;
      case '<': out += QLatin1String("&lt;"); break;
      case '>': out += QLatin1String("&gt;"); break;
      case '\t': out += QLatin1String("&#9;"); break;
      case '\n': out += QLatin1String("&#10;"); break;
      case '\r': out += QLatin1String("&#13;"); break;
      default: out += c;
    }
  }
  return out;
}

void ZKNXMLNode::writeTo(QString& out) const {
  out += QLatin1Char('<');
  out += name_;
  out += QLatin1Char('>');
  if (numberOfChildren() > 0) {
    for (const auto& child : *children_) child->writeTo(out);
  } else if (!stringValue_.isEmpty()) {
    out += ZKNXMLEscapeText(stringValue_);
  }
  out += QLatin1String("</");
  out += name_;
  out += QLatin1Char('>');
}

QString ZKNXMLNode::stringRepresentation() const {
  QString out;
  writeTo(out);
  return out;
}

std::shared_ptr<ZKNXMLNode> ZKNXMLNode::parentNodeWithNode(const std::shared_ptr<ZKNXMLNode>& node) {
  if (!children_) return nullptr;
  for (const auto& child : *children_)
    if (child == node) return shared_from_this();
  // The list is immutable, so holding it keeps the walk safe.
  const auto list = children_;
  for (const auto& child : *list)
    if (auto found = child->parentNodeWithNode(node)) return found;
  return nullptr;
}
