#include "foundation/ZKNXMLNode.h"

#include <cmath>
#include <limits>

#include "platform/core/PropertyList.h"

ZKNXMLNode::ZKNXMLNode(QString name, QString stringValue)
    : name_(std::move(name)), stringValue_(std::move(stringValue)) {}

// Releasing a child could release its children in turn, one stack frame per
// level. Instead, lists this node alone holds are emptied here, moving the
// lists of children that go with them onto a work list.
ZKNXMLNode::~ZKNXMLNode() {
  std::vector<std::shared_ptr<ZKNXMLNodeList>> pending;
  if (children_ && children_.use_count() == 1) pending.push_back(std::move(children_));
  while (!pending.empty()) {
    std::shared_ptr<ZKNXMLNodeList> list = std::move(pending.back());
    pending.pop_back();
    for (auto& child : *list) {
      if (child.use_count() == 1 && child->children_ && child->children_.use_count() == 1)
        pending.push_back(std::move(child->children_));
      child.reset();  // no children left to it, so this does not recurse
    }
  }
}

void ZKNXMLNode::setChildren(std::shared_ptr<const ZKNXMLNodeList> children) {
  children_ = std::const_pointer_cast<ZKNXMLNodeList>(std::move(children));
  childrenForeign_ = static_cast<bool>(children_);
}

ZKNXMLNodeList& ZKNXMLNode::editableChildren() {
  if (!children_) {
    children_ = std::make_shared<ZKNXMLNodeList>();
  } else if (childrenForeign_ || children_.use_count() > 1) {
    children_ = std::make_shared<ZKNXMLNodeList>(*children_);
  }
  childrenForeign_ = false;
  return *children_;
}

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
  childrenForeign_ = false;
  if (list.empty())
    children_.reset();
  else
    children_ = std::make_shared<ZKNXMLNodeList>(std::move(list));
}

void ZKNXMLNode::addChildNode(const std::shared_ptr<ZKNXMLNode>& node) {
  if (!node) return;
  editableChildren().push_back(node);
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
  ZKNXMLNodeList added;
  for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
    const QVariant& value = it.value();
    if (value.typeId() == QMetaType::QString)
      added.push_back(create(it.key(), value.toString()));
    else if (platform::isNumberVariant(value))
      added.push_back(create(it.key(), QString::number(longLongOf(value))));
  }
  if (added.empty()) return;
  ZKNXMLNodeList& list = editableChildren();
  list.insert(list.end(), added.begin(), added.end());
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

namespace {

// One open element of a walk: the element, the list of its children (held,
// so edits elsewhere cannot free it under the walk) and the next child.
struct WalkFrame {
  const ZKNXMLNode* node;
  std::shared_ptr<const ZKNXMLNodeList> children;
  size_t next;
};

}  // namespace

QString ZKNXMLNode::stringRepresentation() const {
  QString out;
  auto writeOpen = [&out](const ZKNXMLNode& n) {
    out += QLatin1Char('<');
    out += n.name();
    out += QLatin1Char('>');
  };
  auto writeClose = [&out](const ZKNXMLNode& n) {
    out += QLatin1String("</");
    out += n.name();
    out += QLatin1Char('>');
  };
  std::vector<WalkFrame> stack;
  auto enter = [&](const ZKNXMLNode& n) {
    writeOpen(n);
    if (n.numberOfChildren() > 0) {
      stack.push_back({&n, n.children(), 0});
      return;
    }
    // Own text only without children.
    if (!n.stringValue().isEmpty()) out += ZKNXMLEscapeText(n.stringValue());
    writeClose(n);
  };
  enter(*this);
  while (!stack.empty()) {
    WalkFrame& top = stack.back();
    if (top.next < top.children->size()) {
      const ZKNXMLNode& child = *(*top.children)[top.next++];
      enter(child);  // may grow the stack: `top` is not used after this
    } else {
      writeClose(*top.node);
      stack.pop_back();
    }
  }
  return out;
}

std::shared_ptr<ZKNXMLNode> ZKNXMLNode::parentNodeWithNode(const std::shared_ptr<ZKNXMLNode>& node) {
  // Depth first as the recursive form: a node's own children are checked
  // before any of them is searched.
  auto holds = [&node](const ZKNXMLNodeList& list) {
    for (const auto& child : list)
      if (child == node) return true;
    return false;
  };
  if (!children_) return nullptr;
  if (holds(*children_)) return shared_from_this();
  std::vector<WalkFrame> stack;
  stack.push_back({this, children(), 0});
  while (!stack.empty()) {
    WalkFrame& top = stack.back();
    if (top.next >= top.children->size()) {
      stack.pop_back();
      continue;
    }
    const ZKNXMLNode* child = (*top.children)[top.next++].get();
    auto list = child->children();
    if (!list) continue;
    if (holds(*list)) return std::const_pointer_cast<ZKNXMLNode>(child->shared_from_this());
    stack.push_back({child, std::move(list), 0});
  }
  return nullptr;
}

void ZKNXMLNode::copyChildrenFrom(const ZKNXMLNode& from) {
  // (source, copy) pairs whose children are still to be copied.
  std::vector<std::pair<const ZKNXMLNode*, ZKNXMLNode*>> pending{{&from, this}};
  while (!pending.empty()) {
    auto [source, copy] = pending.back();
    pending.pop_back();
    auto list = source->children();
    if (!list || list->empty()) continue;
    ZKNXMLNodeList copies;
    copies.reserve(list->size());
    for (const auto& child : *list) {
      copies.push_back(create(child->name(), child->stringValue()));
      pending.emplace_back(child.get(), copies.back().get());
    }
    copy->replaceChildren(std::move(copies));
  }
}

std::shared_ptr<ZKNXMLNode> ZKNXMLNode::deepCopy() const {
  auto copy = create(name_, stringValue_);
  copy->copyChildrenFrom(*this);
  return copy;
}
