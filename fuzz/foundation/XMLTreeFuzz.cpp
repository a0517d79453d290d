// Arbitrary text read as a reading state's XML tree. Checks that nesting
// stops at the depth limit, that what is written reads back to the same
// text, and that a copy, a parent search and edits hold up on any tree.
#include <QString>
#include <cstdint>
#include <vector>

#include "foundation/ZKNXMLDocument.h"

namespace {

// Deepest level under the document (its first child is level 1).
size_t depthOf(const ZKNXMLNode& top) {
  size_t deepest = 0;
  std::vector<std::pair<std::shared_ptr<ZKNXMLNode>, size_t>> pending;
  if (auto list = top.children())
    for (const auto& c : *list) pending.emplace_back(c, 1);
  while (!pending.empty()) {
    auto [node, level] = pending.back();
    pending.pop_back();
    if (level > deepest) deepest = level;
    if (auto list = node->children())
      for (const auto& c : *list) pending.emplace_back(c, level + 1);
  }
  return deepest;
}

// The last node of the first-child chain: the deepest on the left.
std::shared_ptr<ZKNXMLNode> leftmostLeaf(const std::shared_ptr<ZKNXMLNode>& root) {
  auto node = root;
  while (auto child = node->childNodeAtIndex(0)) node = child;
  return node;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  auto doc = ZKNXMLDocument::create(text);
  if (doc->parsingNode()) __builtin_trap();  // cleared when the parse ends
  if (depthOf(*doc) > ZKNXMLDocument::kMaxDepth) __builtin_trap();

  // Writing is the one compact form: reading it back gives the same text.
  const QString written = doc->document();
  // Without a root only the declaration is written, which is no document.
  if (doc->numberOfChildren() > 0 && written.toUtf8().size() <= ZKNXMLDocument::kMaxDocumentBytes) {
    ZKNXMLDocument again(written);
    if (!again.errorString().isEmpty()) __builtin_trap();
    if (again.document() != written) __builtin_trap();
  }

  auto root = doc->childNodeAtIndex(0);
  if (!root) return 0;
  auto copy = root->deepCopy();
  if (copy->stringRepresentation() != root->stringRepresentation()) __builtin_trap();

  auto leaf = leftmostLeaf(root);
  if (leaf != root) {
    auto parent = root->parentNodeWithNode(leaf);
    if (!parent || parent->childNodeAtIndex(0) != leaf) __builtin_trap();
  }
  if (root->parentNodeWithNode(root)) __builtin_trap();

  // Edits on the parsed tree keep the lists handed out before them.
  auto before = root->children();
  const quint64 count = root->numberOfChildren();
  root->addChildNode(ZKNXMLNode::create(QStringLiteral("page"), QStringLiteral("1")));
  root->setChildNode(ZKNXMLNode::create(QStringLiteral("page"), QStringLiteral("2")));
  if ((before ? before->size() : 0) != count) __builtin_trap();
  if (root->firstChildNodeWithName(QStringLiteral("page"))->stringValue() != QStringLiteral("2")) __builtin_trap();
  root->removeChildrenWithName(QStringLiteral("page"));
  if (root->numberOfChildNodesWithName(QStringLiteral("page")) != 0) __builtin_trap();
  if (count > 0) root->removeChildNodeAtIndex(0);
  return 0;
}
