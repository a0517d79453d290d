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
  // Empty, absent and oversized texts give no children.
  EXPECT_EQ(roundTrip(QString()), kDecl);
  EXPECT_EQ(roundTrip(QString("")), kDecl);
  QString huge = QStringLiteral("<a>") + QString(ZKNXMLDocument::kMaxDocumentBytes, QLatin1Char('x')) +
                 QStringLiteral("</a>");
  ZKNXMLDocument oversized(huge);
  EXPECT_EQ(oversized.numberOfChildren(), 0u);
  EXPECT_FALSE(oversized.errorString().isEmpty());
  EXPECT_TRUE(ZKNXMLDocument(QStringLiteral("<a><b>1</b></a>")).errorString().isEmpty());
}

TEST(XMLTree, DocumentTypeDeclarationYieldsNothingAndTheParseGoesOn) {
  const char* cases[] = {
      "<!DOCTYPE viewer><viewer><page>3</page><readfinish>true</readfinish></viewer>",
      "<?xml version=\"1.0\"?>\n<!DOCTYPE viewer SYSTEM \"http://127.0.0.1:1/x.dtd\">\n"
      "<viewer><page>3</page><readfinish>true</readfinish></viewer>",
      "<!DOCTYPE viewer [<!ELEMENT viewer ANY>]><viewer><page>3</page><readfinish>true</readfinish></viewer>",
  };
  for (const char* text : cases) {
    ZKNXMLDocument doc(QString::fromUtf8(text));
    EXPECT_TRUE(doc.errorString().isEmpty()) << text << ": " << doc.errorString().toStdString();
    EXPECT_EQ(doc.document(), kDecl + QStringLiteral("<viewer><page>3</page><readfinish>true</readfinish></viewer>"))
        << text;
  }
  // An internal entity does not stop the parse either; the elements after it are all there.
  ZKNXMLDocument entity(QStringLiteral("<!DOCTYPE a [<!ENTITY e \"boom\">]><a><b>&e;</b><c>1</c></a>"));
  ASSERT_EQ(entity.numberOfChildren(), 1u);
  EXPECT_EQ(names(*entity.childNodeAtIndex(0)), (QStringList{"b", "c"}));
}

TEST(XMLTree, NestingDeeperThanTheLimitIsCutWithAnError) {
  const int depth = 100000;
  QString text;
  text.reserve(depth * 7);
  for (int i = 0; i < depth; ++i) text += QStringLiteral("<a>");
  for (int i = 0; i < depth; ++i) text += QStringLiteral("</a>");
  ASSERT_LT(text.toUtf8().size(), ZKNXMLDocument::kMaxDocumentBytes);
  auto doc = ZKNXMLDocument::create(text);
  EXPECT_EQ(doc->errorString(), QStringLiteral("elements nested deeper than 256 levels"));
  EXPECT_EQ(doc->parsingNode(), nullptr);
  // The levels above the limit are kept and written back closed.
  size_t levels = 0;
  for (auto n = doc->childNodeAtIndex(0); n; n = n->childNodeAtIndex(0)) ++levels;
  EXPECT_EQ(levels, ZKNXMLDocument::kMaxDepth);
  EXPECT_EQ(doc->document(), kDecl + QStringLiteral("<a>").repeated(256) + QStringLiteral("</a>").repeated(256));

  // Exactly at the limit is fine.
  ZKNXMLDocument atLimit(QStringLiteral("<a>").repeated(256) + QStringLiteral("</a>").repeated(256));
  EXPECT_TRUE(atLimit.errorString().isEmpty());
}

TEST(XMLTree, DeepTreesBuiltInMemoryAreWalkedWrittenAndFreedWithoutRecursion) {
  // Far deeper than any stack would take one frame a level.
  const int depth = 300000;
  auto root = ZKNXMLNode::create(QStringLiteral("r"));
  auto deepest = root;
  for (int i = 0; i < depth; ++i) {
    auto child = ZKNXMLNode::create(QStringLiteral("d"));
    deepest->addChildNode(child);
    deepest = child;
  }
  auto leaf = ZKNXMLNode::create(QStringLiteral("x"), QStringLiteral("1"));
  deepest->addChildNode(leaf);
  EXPECT_EQ(root->parentNodeWithNode(leaf), deepest);
  const QString written = root->stringRepresentation();
  EXPECT_EQ(written.size(), 3 + 4 + qsizetype(depth) * 7 + 3 + 1 + 4);
  EXPECT_TRUE(written.startsWith(QStringLiteral("<r><d><d>")));
  EXPECT_TRUE(written.contains(QStringLiteral("<d><d><x>1</x></d></d>")));
  EXPECT_TRUE(written.endsWith(QStringLiteral("</d></d></r>")));
  auto copy = root->deepCopy();
  EXPECT_EQ(copy->stringRepresentation(), written);
  // A node still held elsewhere survives the tree it was in.
  deepest.reset();
  root.reset();
  copy.reset();
  EXPECT_EQ(leaf->stringRepresentation(), QStringLiteral("<x>1</x>"));
}

TEST(XMLTree, ManySiblingsParseInOnePass) {
  // Just under the size bound: 262,000 siblings.
  const int count = 262000;
  const QString text = QStringLiteral("<v>") + QStringLiteral("<a/>").repeated(count) + QStringLiteral("</v>");
  ZKNXMLDocument doc(text);
  EXPECT_TRUE(doc.errorString().isEmpty());
  auto v = doc.childNodeAtIndex(0);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->numberOfChildren(), quint64(count));
  EXPECT_EQ(v->numberOfChildNodesWithName(QStringLiteral("a")), quint64(count));
  EXPECT_EQ(doc.document(), kDecl + QStringLiteral("<v>") + QStringLiteral("<a></a>").repeated(count) +
                                QStringLiteral("</v>"));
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
  // Appending in place must not reach a list someone holds, nor one given to setChildren.
  auto held = n->children();
  n->addChildNode(ZKNXMLNode::create(QStringLiteral("z")));
  EXPECT_EQ(held->size(), 2u);
  EXPECT_EQ(names(*n), (QStringList{"c", "a", "z"}));
  auto given = std::make_shared<const ZKNXMLNodeList>(ZKNXMLNodeList{ZKNXMLNode::create(QStringLiteral("g"))});
  auto m = ZKNXMLNode::create(QStringLiteral("m"));
  m->setChildren(given);
  m->addChildNode(ZKNXMLNode::create(QStringLiteral("h")));
  EXPECT_EQ(given->size(), 1u);
  EXPECT_EQ(names(*m), (QStringList{"g", "h"}));
  for (int i = 0; i < 3; ++i) n->removeChildNodeAtIndex(0);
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
