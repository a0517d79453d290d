#include <gtest/gtest.h>

#include "LibraryFixtures.h"
#include "library/ZKNCondition.h"
#include "library/ZKNLibraryEnvironment.h"
#include "library/ZKNVersionValue.h"

#include "foundation/ZKNUtilityAdditions.h"

namespace {
const QString kDecl = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
QString body(ZKNCondition& c) { return c.document().mid(kDecl.size()); }
QVariantMap marker(qint64 index, qint64 color) {
  return ZKNConditionMarkerDictionaryMake(index, color, QString(), QString(), 0, index, QString());
}
}  // namespace

TEST(Condition, ValueSettersAndSpecialRules) {
  ZKNCondition c;
  c.setBookmarkIndex(QString());
  EXPECT_EQ(c.bookmarkIndex(), QStringLiteral("-1"));

  EXPECT_FALSE(c.isReadFinish());  // missing
  c.setReadFinish(false);
  EXPECT_EQ(body(c), QStringLiteral("<viewer><bookmarks><bookmark><index>-1</index></bookmark></bookmarks>"
                                    "<readfinish>false</readfinish></viewer>"));
  for (auto [text, expected] : {std::pair{"true", true}, {"1", true}, {"false", false}, {"", false}, {"  y", true}}) {
    ZKNCondition d(QStringLiteral("<viewer><readfinish>%1</readfinish></viewer>").arg(QString::fromLatin1(text)));
    EXPECT_EQ(d.isReadFinish(), expected) << text;
  }

  c.setMaxFromWinState(-3);
  EXPECT_EQ(c.maxFromWinState(), -3);
  c.setBookmarkPageToBookmark(QStringLiteral(""));
  EXPECT_TRUE(c.bookmarkPageToBookmark().isNull());
}

TEST(Condition, LastChangedIsWrittenLast) {
  ZKNCondition c(QStringLiteral("<viewer><fontsize>2</fontsize><page>1</page></viewer>"));
  c.setPage(QStringLiteral("5"));
  c.setFontSize(QStringLiteral("3"));
  EXPECT_EQ(body(c), QStringLiteral("<viewer><page>5</page><fontsize>3</fontsize></viewer>"));
}

TEST(Condition, RootOtherThanViewerIsReplaced) {
  ZKNCondition c(QStringLiteral("<other><page>9</page></other>"));
  EXPECT_TRUE(c.page().isNull());
  c.setPage(QStringLiteral("1"));
  EXPECT_EQ(body(c), QStringLiteral("<viewer><page>1</page></viewer>"));
}

TEST(Condition, MarkersCapAndValidity) {
  ZKNCondition c;
  for (int i = 0; i < 10; ++i) c.addMarker(marker(i, i % 8));
  EXPECT_TRUE(c.verifyMarkers());
  EXPECT_EQ(c.numberOfMarkers(), 8u);
  EXPECT_EQ(c.markerAtIndex(7).value("index").toLongLong(), 7);
  EXPECT_FALSE(c.verifyMarkers());

  ZKNCondition d(QStringLiteral("<viewer><markers><marker><index>1</index><color>2</color></marker>"
                                "<marker><index>2</index></marker>"
                                "<marker><index>3</index><color>4</color><comment>c</comment></marker>"
                                "</markers></viewer>"));
  EXPECT_EQ(d.numberOfMarkers(), 3u);
  EXPECT_EQ(d.markers().size(), 2);
  EXPECT_TRUE(d.markerAtIndex(1).isEmpty());
  QVariantMap third = d.markerAtIndex(2);
  EXPECT_EQ(third.value("comment").toString(), QStringLiteral("c"));
  EXPECT_EQ(third.value("date").toString(), QStringLiteral(""));
  EXPECT_EQ(third.value("fontsize").toLongLong(), 0);

  d.setMarkerPage(42, 2);
  d.setMarkerComment(QStringLiteral("memo"), 2);
  d.setMarkerPage(1, 3);  // no fourth marker: nothing
  EXPECT_EQ(d.markerAtIndex(2).value("index").toLongLong(), 42);
  EXPECT_EQ(d.markerAtIndex(2).value("comment").toString(), QStringLiteral("memo"));
  d.removeMarkerAtIndex(3);
  EXPECT_EQ(d.numberOfMarkers(), 3u);
  d.setMarkers({marker(5, 1)});
  EXPECT_EQ(d.numberOfMarkers(), 1u);
}

TEST(Condition, TextMarkersKeepTheirCount) {
  ZKNCondition c;
  auto tm = [](qint64 key) {
    return ZKNConditionTextMarkerDictionaryMake(key, QStringLiteral("c"), 10, 20, QString(), 1);
  };
  c.addTextMarker(tm(1));
  c.addTextMarker(tm(2));
  auto node = c.textMarkersNode();
  ASSERT_EQ(node->numberOfChildren(), 3u);
  EXPECT_EQ(node->childNodeAtIndex(2)->name(), QStringLiteral("number"));
  EXPECT_EQ(node->childNodeAtIndex(2)->stringValue(), QStringLiteral("2"));
  EXPECT_EQ(c.textMarkerAtIndex(1).value("uniquekey").toLongLong(), 2);
  c.removeTextMarkerAtIndex(0);
  EXPECT_EQ(c.textMarkersNode()->firstChildNodeWithName("number")->stringValue(), QStringLiteral("1"));
  c.setTextMarkers({});
  EXPECT_EQ(c.textMarkersNode()->stringRepresentation(),
            QStringLiteral("<textmarkers><number>0</number></textmarkers>"));
  EXPECT_TRUE(c.textMarkers().isEmpty());
}

TEST(Condition, TextMarkerCommentCut) {
  auto cut = [](const QString& comment) {
    return ZKNConditionTextMarkerDictionaryMake(1, comment, 0, 0, QString(), 0).value("comment").toString();
  };
  EXPECT_EQ(cut(QString(25, QLatin1Char('a'))), QString(20, QLatin1Char('a')));
  EXPECT_EQ(cut(QString(20, QLatin1Char('b'))), QString(20, QLatin1Char('b')));
  // A pair straddling the 20th unit is dropped whole.
  const QString emoji = QString::fromUtf8("\xF0\x9F\x93\x96");
  EXPECT_EQ(cut(QString(19, QLatin1Char('c')) + emoji), QString(19, QLatin1Char('c')));
  EXPECT_EQ(cut(QString()), QStringLiteral(""));
}

TEST(Condition, PiecesCutAndApplied) {
  ZKNCondition c;
  EXPECT_EQ(c.conditionNodeWithNumber(1)->nodeDocument(),
            QStringLiteral("<readinfo><page>0</page><pagetobookmark></pagetobookmark><fontsize></fontsize></readinfo>"));
  EXPECT_EQ(c.conditionNodeWithNumber(6), nullptr);
  EXPECT_EQ(c.conditionNodeWithNumber(0), nullptr);

  c.setPageToBookmark(QStringLiteral("1,2,3"));
  c.setFontSize(QStringLiteral("4"));
  c.addMarker(marker(3, 1));
  c.setReadFinish(true);
  c.setFinishDate(QStringLiteral("2026/12/31"));
  EXPECT_EQ(c.conditionNodeWithNumber(5)->nodeDocument(),
            QStringLiteral("<readendinfo><readfinish>true</readfinish><finishdate>2026/12/31</finishdate></readendinfo>"));

  // Only page travels: the others stay.
  c.overwriteConditionNode(ZKNConditionNode(1, QStringLiteral("<readinfo><page>7</page></readinfo>")));
  EXPECT_EQ(c.page(), QStringLiteral("7"));
  EXPECT_EQ(c.pageToBookmark(), QStringLiteral("1,2,3"));
  EXPECT_EQ(c.fontSize(), QStringLiteral("4"));

  // An empty markers piece removes all markers; the root name does not matter.
  c.overwriteConditionNode(ZKNConditionNode(3, QStringLiteral("<whatever></whatever>")));
  EXPECT_EQ(c.numberOfMarkers(), 0u);

  // A received count replaces ours.
  c.addTextMarker(ZKNConditionTextMarkerDictionaryMake(1, {}, 0, 1, {}, 0));
  ZKNCondition other;
  for (int k = 0; k < 3; ++k) other.addTextMarker(ZKNConditionTextMarkerDictionaryMake(k, {}, 0, 1, {}, 0));
  auto piece = other.conditionNodeWithNumber(4);
  ZKNConditionNode received(4, piece->nodeDocument());
  c.overwriteConditionNode(received);
  EXPECT_EQ(c.numberOfTextMarkers(), 3u);
  EXPECT_EQ(c.textMarkersNode()->numberOfChildNodesWithName("number"), 1u);
  EXPECT_EQ(c.textMarkersNode()->firstChildNodeWithName("number")->stringValue(), QStringLiteral("3"));

  // Round trip of a piece through its text.
  auto node = ZKNConditionNode::createWithNumber(2, QStringLiteral("<bookmarks><bookmark><index>4</index></bookmark></bookmarks>"));
  c.overwriteConditionNode(*node);
  EXPECT_EQ(c.bookmarkIndex(), QStringLiteral("4"));
  EXPECT_EQ(ZKNConditionNode(2, QString()).nodeDocument(), QStringLiteral(""));
}

TEST(Condition, MarkerColours) {
  EXPECT_EQ(ZKNMarkerFillColorValue(1), 0xFFC0C0FEu);
  EXPECT_EQ(ZKNMarkerStrongColorValue(7), 0xFFDFD8DFu);
  for (qint64 bad : {-1, 8, 1000}) {
    EXPECT_EQ(ZKNMarkerFillColorValue(bad), 0xFFFFFFFFu);
    EXPECT_EQ(ZKNMarkerStrongColorValue(bad), 0xFFFFFFFFu);
  }
}

TEST(VersionValue, ReadsAndCompares) {
  auto v = [](const char* s) { return ZKNVersionValue(QString::fromLatin1(s)); };
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {{"1.2", "1.2.0.0", 0}, {"1.10", "1.9", 1}, {"2", "1.9.9.9", 1},
               {"1.2.3.4.5", "1.2.3.4", 0}, {"", "0.0.0.0", 0}, {"1.2a", "1.2", 0},
               {" 3.x.1", "3.0.1", 0}, {"1.0", "1.0.0.1", -1}};
  for (const auto& c : cases) EXPECT_EQ(v(c.a).versionCompare(v(c.b)), c.expected) << c.a << " vs " << c.b;
  EXPECT_EQ(v("1.2.3.4").valueAtIndex(4), 0u);
  EXPECT_EQ(v("1.2.3.4").valueAtIndex(-1), 0u);
  EXPECT_EQ(v("1.2.3.4").valueAtIndex(3), 4u);
}

TEST(VersionValue, FromTheApplicationVersion) {
  // The build's own version, read as any other version text.
  const QString own = ZKNBundleAdditions::fourComponentsBundleVersion();
  EXPECT_EQ(own.count(QLatin1Char('.')), 3);
  EXPECT_EQ(ZKNVersionValue::versionFromBundle()->versionCompare(ZKNVersionValue(own)), 0);

  class Versioned : public ZKNLibraryEnvironment {
  public:
    QString fourComponentsBundleVersion() const override { return QStringLiteral("3.0.5.0"); }
  };
  ZKNLibraryEnvironment::setCurrent(std::make_shared<Versioned>());
  auto v = ZKNVersionValue::versionFromBundle();
  EXPECT_EQ(v->valueAtIndex(0), 3u);
  EXPECT_EQ(v->valueAtIndex(2), 5u);
  EXPECT_EQ(v->versionCompare(ZKNVersionValue(QStringLiteral("3.0.4.9"))), 1);
  libtest::useKeyTexts();
}
