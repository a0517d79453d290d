#include <gtest/gtest.h>

#include <QDateTime>

#include "foundation/ZKNXMLDocument.h"

namespace {

const QString kDecl = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

QString roundTrip(const QString& text) { return ZKNXMLDocument(text).document(); }

QStringList names(const ZKNXMLNode& node) {
  QStringList out;
  if (auto list = node.children())
    for (const auto& c : *list) out << c->name();
  return out;
}

}  // namespace

TEST(XMLTree, WritesTheCompactForm) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"<viewer/>", "<viewer></viewer>"},
      {"<a>x<b>y</b></a>", "<a><b>y</b></a>"},  // own text is not written beside children
      {"<viewer>\n  <readinfo>\n    <page>  3 </page>\n  </readinfo>\n</viewer>",
       "<viewer><readinfo><page>  3 </page></readinfo></viewer>"},
      {"<a>&amp;&lt;&gt;</a>", "<a>&amp;&lt;&gt;</a>"},
      {"<a x=\"1\"><![CDATA[gone]]><!-- c --><?pi x?></a>", "<a></a>"},
      {"<p:a><b>1</b></p:a>", "<p:a><b>1</b></p:a>"},
      {"<a>&#9;&#10;</a>", "<a>&#9;&#10;</a>"},
  };
  for (const auto& c : cases) EXPECT_EQ(roundTrip(QString::fromUtf8(c.in)), kDecl + QString::fromUtf8(c.out)) << c.in;
}

TEST(XMLTree, EscapedTextReadsBackUnchanged) {
  auto doc = ZKNXMLDocument::create();
  auto root = ZKNXMLNode::create(QStringLiteral("viewer"));
  const QString text = QStringLiteral("a & b < c > d\tcol\nline\rend");
  root->addChildNode(ZKNXMLNode::create(QStringLiteral("comment"), text));
  doc->addChildNode(root);
  const QString written = doc->document();
  EXPECT_FALSE(written.contains(QLatin1Char('\t')));
  EXPECT_FALSE(written.contains(QLatin1Char('\n')));
  ZKNXMLDocument back(written);
  auto node = back.childNodeAtIndex(0)->firstChildNodeWithName(QStringLiteral("comment"));
  ASSERT_TRUE(node);
  EXPECT_EQ(node->stringValue(), text);
}

TEST(XMLTree, DamagedTextKeepsWhatWasRead) {
  // Cut off in the middle: the open elements stay and are written closed.
  EXPECT_EQ(roundTrip(QStringLiteral("<viewer><readinfo><page>12</pa")),
            kDecl + QStringLiteral("<viewer><readinfo><page>12</page></readinfo></viewer>"));
  // Mismatched end tag: stops there.
  EXPECT_EQ(roundTrip(QStringLiteral("<a><b>1</c><d/></a>")), kDecl + QStringLiteral("<a><b>1</b></a>"));
  // Empty, absent, oversized and DTD-carrying texts give no children.
  EXPECT_EQ(roundTrip(QString()), kDecl);
  EXPECT_EQ(roundTrip(QString("")), kDecl);
  QString huge = QStringLiteral("<a>") + QString(ZKNXMLDocument::kMaxDocumentBytes, QLatin1Char('x')) +
                 QStringLiteral("</a>");
  EXPECT_EQ(ZKNXMLDocument(huge).numberOfChildren(), 0u);
  EXPECT_EQ(roundTrip(QStringLiteral("<!DOCTYPE a [<!ENTITY e \"boom\">]><a>&e;</a>")), kDecl);
}

TEST(XMLTree, DocumentWritesFirstChildOnly) {
  ZKNXMLDocument doc;
  doc.addChildNode(ZKNXMLNode::create(QStringLiteral("other"), QStringLiteral("1")));
  doc.addChildNode(ZKNXMLNode::create(QStringLiteral("viewer")));
  EXPECT_EQ(doc.document(), kDecl + QStringLiteral("<other>1</other>"));
  EXPECT_EQ(doc.parsingNode(), nullptr);
}

TEST(XMLTree, ChildQueriesByName) {
  auto n = ZKNXMLNode::create(QStringLiteral("r"));
  auto a1 = ZKNXMLNode::create(QStringLiteral("a"), QStringLiteral("1"));
  auto b = ZKNXMLNode::create(QStringLiteral("b"));
  auto a2 = ZKNXMLNode::create(QStringLiteral("a"), QStringLiteral("2"));
  EXPECT_EQ(n->childNodeAtIndex(0), nullptr);
  EXPECT_EQ(n->childNodesWithName(QStringLiteral("a")), nullptr);
  n->addChildNode(a1);
  n->addChildNode(b);
  n->addChildNode(a2);
  n->addChildNode(nullptr);
  EXPECT_EQ(n->numberOfChildren(), 3u);
  EXPECT_EQ(n->numberOfChildNodesWithName(QStringLiteral("a")), 2u);
  EXPECT_EQ(n->childNodeWithName(QStringLiteral("a"), 1), a2);
  EXPECT_EQ(n->childNodeWithName(QStringLiteral("a"), 2), nullptr);
  EXPECT_EQ(n->firstChildNodeWithName(QStringLiteral("A")), nullptr);  // exact names
  EXPECT_EQ(n->childNodesWithName(QStringLiteral("a"))->size(), 2u);
  EXPECT_EQ(n->childNodesWithName(QStringLiteral("zz")), nullptr);
}

TEST(XMLTree, EditsReplaceTheListAndKeepOrder) {
  auto n = ZKNXMLNode::create(QStringLiteral("r"));
  for (auto s : {"a", "b", "c"}) n->addChildNode(ZKNXMLNode::create(QString::fromLatin1(s)));
  auto before = n->children();
  n->setChildNode(ZKNXMLNode::create(QStringLiteral("b"), QStringLiteral("new")));
  EXPECT_EQ(names(*n), (QStringList{"a", "c", "b"}));
  EXPECT_EQ(before->size(), 3u);
  EXPECT_EQ((*before)[1]->name(), QStringLiteral("b"));  // an earlier list never changes

  n->addChildNode(ZKNXMLNode::create(QStringLiteral("a")));
  n->setChildNode(ZKNXMLNode::create(QStringLiteral("a")));  // removes both a's
  EXPECT_EQ(names(*n), (QStringList{"c", "b", "a"}));

  n->removeChildNodeAtIndex(3);  // == count: nothing
  EXPECT_EQ(n->numberOfChildren(), 3u);
  n->removeChildrenWithName(QStringLiteral("b"));
  EXPECT_EQ(names(*n), (QStringList{"c", "a"}));
  n->removeChildNodeAtIndex(0);
  n->removeChildNodeAtIndex(0);
  EXPECT_EQ(n->children(), nullptr);  // the last one gone: no list
}

TEST(XMLTree, ChildrenFromDictionary) {
  auto n = ZKNXMLNode::create(QStringLiteral("r"));
  n->addChildrenWithDictionary({});
  EXPECT_EQ(n->children(), nullptr);
  n->addChildrenWithDictionary({{"i", 7}, {"f", 7.9}, {"neg", -7.9}, {"s", QStringLiteral("t")},
                                {"d", QDateTime::currentDateTime()}, {"b", true}});
  EXPECT_EQ(n->stringRepresentation(),
            QStringLiteral("<r><b>1</b><f>7</f><i>7</i><neg>-7</neg><s>t</s></r>"));
}

TEST(XMLTree, ParentByIdentity) {
  ZKNXMLDocument doc(QStringLiteral("<v><a><x>1</x></a><b><x>1</x></b></v>"));
  auto root = doc.childNodeAtIndex(0);
  auto b = root->firstChildNodeWithName(QStringLiteral("b"));
  auto bx = b->childNodeAtIndex(0);
  EXPECT_EQ(root->parentNodeWithNode(bx), b);  // equal-looking a/x is a different node
  EXPECT_EQ(root->parentNodeWithNode(b), root);
  EXPECT_EQ(root->parentNodeWithNode(root), nullptr);
  // A node shared by two trees is found in both.
  auto other = ZKNXMLNode::create(QStringLiteral("o"));
  other->addChildNode(bx);
  EXPECT_EQ(other->parentNodeWithNode(bx), other);
}

TEST(XMLTree, TextInPiecesAndWhitespaceIsKept) {
  ZKNXMLDocument doc(QStringLiteral("<v>a&amp;b<c/> tail</v>"));
  auto v = doc.childNodeAtIndex(0);
  EXPECT_EQ(v->stringValue(), QStringLiteral("a&b tail"));
  auto c = v->childNodeAtIndex(0);
  EXPECT_TRUE(c->stringValue().isNull());
}
