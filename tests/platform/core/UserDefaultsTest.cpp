/*
 * These tests pin down how UserDefaults stores settings in a property list file, converts them on
 * reading and reports changes. A typical case builds an object on a path in a new temporary
 * directory, sets values, and reads them back through the getters or through a second object on
 * the same path. Three routes to disk are covered: an explicit synchronize(), a later turn of the
 * event loop, and the destructor. Registered defaults form a second layer, read when no stored
 * value exists and kept out of the file.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPoint>
#include <sys/stat.h>

#include <limits>

#include "platform/core/FileManager.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"
#include "support/TestEnvironment.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/EventLoopWaits.h"

using namespace platform;

namespace {

// The "sub" directory is only named here, not created, so a test that writes through this path
// also depends on the writer making missing parent directories.
QString freshPath() {
  return QString::fromStdString((zktest::makeTempDir("defaults") / "sub" / "defaults.plist").string());
}

using zktest::spinUntil;

// The mask drops the file type and keeps the permission bits with setuid, setgid and sticky. A
// failed stat gives 0, so a missing file simply fails a comparison with 0600.
unsigned fileMode(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

}  // namespace

TEST(UserDefaults, StandardFileLivesInTheConfigDirectory) {
  EXPECT_EQ(UserDefaults::standardFilePath(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/zkreader/defaults.plist");
  EXPECT_EQ(UserDefaults::standardUserDefaults().filePath(), UserDefaults::standardFilePath());
  // Comparing addresses shows that both calls return the same shared object, not two objects with
  // equal contents.
  EXPECT_EQ(&UserDefaults::standardUserDefaults(), &UserDefaults::standardUserDefaults());
}

TEST(UserDefaults, ValuesSurviveAReloadWithTheirKinds) {
  const QString path = freshPath();
  const QDateTime when = QDateTime::fromString(QStringLiteral("2020-02-29T12:34:56Z"), Qt::ISODate);
  const QVariantMap shop{{QStringLiteral("id"), 1000}, {QStringLiteral("name"), QStringLiteral("Shop")}};
  {
    // The inner scope destroys the writer before the file is examined, so later reads cannot be
    // served from its memory.
    UserDefaults d(path);
    d.setBool(true, QStringLiteral("flag"));
    // The lowest qint64 has no positive counterpart in the same type, which makes it a stricter
    // round trip than an ordinary negative number.
    d.setInteger(std::numeric_limits<qint64>::min(), QStringLiteral("int"));
    // 0.1 has no exact binary form, so the exact comparison after the reload passes only if the
    // same double comes back, without rounding through text or float.
    d.setDouble(0.1, QStringLiteral("double"));
    d.setFloat(1.2f, QStringLiteral("float"));
    d.setString(QStringLiteral("文字 text"), QStringLiteral("string"));
    // Empty but not null. A null string would remove the key instead of storing a value.
    d.setString(QStringLiteral(""), QStringLiteral("empty"));
    // The length is given explicitly because the data starts with a zero byte, which would
    // otherwise end the literal at once.
    EXPECT_TRUE(d.setObject(QByteArray("\x00\x01\xff", 3), QStringLiteral("data")));
    EXPECT_TRUE(d.setObject(QVariantList{shop, QStringLiteral("x"), 3}, QStringLiteral("shopInfos")));
    EXPECT_TRUE(d.setObject(QStringList{QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("names")));
    EXPECT_TRUE(d.setObject(when, QStringLiteral("date")));
    ASSERT_TRUE(d.synchronize());
  }
  // A binary property list, readable by the user only.
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.read(8).startsWith("bplist00"));
  EXPECT_EQ(fileMode(path), 0600u);
  // Nothing but the file is left in its directory (the temporary was renamed).
  EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"defaults.plist"});

  UserDefaults d(path);
  // The type is checked as well as the value, because a stored integer 1 would also satisfy
  // boolForKey.
  EXPECT_EQ(d.objectForKey(QStringLiteral("flag")).typeId(), QMetaType::Bool);
  EXPECT_TRUE(d.boolForKey(QStringLiteral("flag")));
  EXPECT_EQ(d.integerForKey(QStringLiteral("int")), std::numeric_limits<qint64>::min());
  EXPECT_EQ(d.doubleForKey(QStringLiteral("double")), 0.1);
  EXPECT_EQ(d.floatForKey(QStringLiteral("float")), 1.2f);
  EXPECT_EQ(d.stringForKey(QStringLiteral("string")), QStringLiteral("文字 text"));
  EXPECT_TRUE(d.containsObjectForKey(QStringLiteral("empty")));
  EXPECT_FALSE(d.stringForKey(QStringLiteral("empty")).isNull());
  EXPECT_EQ(d.dataForKey(QStringLiteral("data")), QByteArray("\x00\x01\xff", 3));
  const QVariantList shops = d.arrayForKey(QStringLiteral("shopInfos"));
  ASSERT_EQ(shops.size(), 3);
  EXPECT_EQ(shops[0].toMap().value(QStringLiteral("id")).toLongLong(), 1000);
  EXPECT_EQ(shops[0].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Shop"));
  EXPECT_EQ(d.stringArrayForKey(QStringLiteral("names")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  // The array holds a dictionary, a string and a number. The whole read gives an empty list; the
  // one string "x" is not picked out.
  EXPECT_TRUE(d.stringArrayForKey(QStringLiteral("shopInfos")).isEmpty());  // not all strings
  EXPECT_EQ(d.objectForKey(QStringLiteral("date")).toDateTime(), when);
  // Reloaded values compare equal to what a fresh set would hold.
  UserDefaults again(path);
  EXPECT_EQ(again.dictionaryRepresentation(), d.dictionaryRepresentation());
}

// A stored value wins over a registered one. For collectionType, registering 2 reads 2, storing 5
// reads 5, registering 7 still reads 5, and removing the stored value then reads 7.
TEST(UserDefaults, RegisteredValuesAreReadButNotHeldOrStored) {
  const QString path = freshPath();
  {
    UserDefaults d(path);
    d.registerDefaults({{QStringLiteral("zkn cloud cache compact"), true},
                        {QStringLiteral("collectionType"), 2},
                        {QStringLiteral("browseScale"), 1.2f}});
    EXPECT_TRUE(d.boolForKey(QStringLiteral("zkn cloud cache compact")));
    EXPECT_EQ(d.integerForKey(QStringLiteral("collectionType")), 2);
    EXPECT_EQ(d.floatForKey(QStringLiteral("browseScale")), 1.2f);
    EXPECT_TRUE(d.objectForKey(QStringLiteral("collectionType")).isValid());
    // Set-if-absent relies on this: a registered value is not "held".
    EXPECT_FALSE(d.containsObjectForKey(QStringLiteral("collectionType")));

    d.setInteger(5, QStringLiteral("collectionType"));
    EXPECT_TRUE(d.containsObjectForKey(QStringLiteral("collectionType")));
    EXPECT_EQ(d.integerForKey(QStringLiteral("collectionType")), 5);
    // A later registration does not hide the stored value.
    d.registerDefaults({{QStringLiteral("collectionType"), 7}});
    EXPECT_EQ(d.integerForKey(QStringLiteral("collectionType")), 5);
    // dictionaryRepresentation merges both layers: the stored 5 hides the registered 7, while a
    // key that is only registered still appears.
    EXPECT_EQ(d.dictionaryRepresentation().value(QStringLiteral("collectionType")).toLongLong(), 5);
    EXPECT_EQ(d.dictionaryRepresentation().value(QStringLiteral("zkn cloud cache compact")), QVariant(true));
    // Removing the stored value shows the registered one again.
    d.removeObjectForKey(QStringLiteral("collectionType"));
    EXPECT_EQ(d.integerForKey(QStringLiteral("collectionType")), 7);
    d.setBool(false, QStringLiteral("stored"));
    ASSERT_TRUE(d.synchronize());
  }
  // The file is read directly because the getters would mix in registered values and hide whether
  // any had been written.
  const QVariantMap onDisk = PropertyList::readFile(path).toMap();
  EXPECT_EQ(onDisk.keys(), QStringList{QStringLiteral("stored")});
  UserDefaults d(path);
  EXPECT_FALSE(d.boolForKey(QStringLiteral("zkn cloud cache compact")));  // registration is per run
}

TEST(UserDefaults, TypedReadsConvertLikeThePlatform) {
  UserDefaults d(freshPath());
  // Each row lists one value and what every getter must make of it. Text numbers skip leading
  // spaces and stop at the first unfit character, so "  42abc" reads 42. Integers truncate toward
  // zero, so -3.75 gives -3, and clamp, so 18446744073709551615 gives the largest qint64 while the
  // double keeps its size.
  struct Case {
    const char* name;
    QVariant value;
    // Not derived from the integer reading: "YES" is true though its integer is 0, and so is 0.25,
    // which truncates to 0.
    bool asBool;
    qint64 asInteger;
    double asDouble;
    QString asString;  // null: no string reading
  } cases[] = {
      {"missing", QVariant(), false, 0, 0, QString()},
      {"yes", QStringLiteral("YES"), true, 0, 0, QStringLiteral("YES")},
      {"true", QStringLiteral(" true"), true, 0, 0, QStringLiteral(" true")},
      {"no", QStringLiteral("NO"), false, 0, 0, QStringLiteral("NO")},
      {"digits", QStringLiteral("  42abc"), true, 42, 42, QStringLiteral("  42abc")},
      {"zero", QStringLiteral("0"), false, 0, 0, QStringLiteral("0")},
      {"negative", QStringLiteral("-3.75"), true, -3, -3.75, QStringLiteral("-3.75")},
      {"huge", QStringLiteral("18446744073709551615"), true, std::numeric_limits<qint64>::max(), 18446744073709551615.0,
       QStringLiteral("18446744073709551615")},
      {"int", 7, true, 7, 7, QStringLiteral("7")},
      {"int0", 0, false, 0, 0, QStringLiteral("0")},
      {"real", 2.9, true, 2, 2.9, QStringLiteral("2.9")},
      {"realneg", -2.9, true, -2, -2.9, QStringLiteral("-2.9")},
      {"fraction", 0.25, true, 0, 0.25, QStringLiteral("0.25")},
      {"boolYes", true, true, 1, 1, QStringLiteral("1")},
      {"boolNo", false, false, 0, 0, QStringLiteral("0")},
      {"data", QByteArray("1"), false, 0, 0, QString()},
      {"array", QVariantList{1}, false, 0, 0, QString()},
      {"dict", QVariantMap{{QStringLiteral("a"), 1}}, false, 0, 0, QString()},
  };
  for (const auto& c : cases) {
    const QString key = QString::fromUtf8(c.name);
    // An invalid value means the key is never set, so the "missing" row tests a truly absent key.
    if (c.value.isValid()) {
      ASSERT_TRUE(d.setObject(c.value, key)) << c.name;
    }
    // The row name is added to the message because every row fails on the same source line.
    EXPECT_EQ(d.boolForKey(key), c.asBool) << c.name;
    EXPECT_EQ(d.integerForKey(key), c.asInteger) << c.name;
    EXPECT_EQ(d.doubleForKey(key), c.asDouble) << c.name;
    EXPECT_EQ(d.floatForKey(key), static_cast<float>(c.asDouble)) << c.name;
    EXPECT_EQ(d.stringForKey(key), c.asString) << c.name;
    // Qt treats null and empty strings as equal, so the comparison above cannot tell "no string
    // reading" from an empty string.
    EXPECT_EQ(d.stringForKey(key).isNull(), c.asString.isNull()) << c.name;
  }
  // Wrong-kind container reads give empty containers.
  EXPECT_TRUE(d.arrayForKey(QStringLiteral("dict")).isEmpty());
  // This and the neighbouring checks reuse keys the loop stored, so the rows "dict", "array" and
  // "yes" must stay in the table.
  EXPECT_TRUE(d.dictionaryForKey(QStringLiteral("array")).isEmpty());
  EXPECT_TRUE(d.dataForKey(QStringLiteral("yes")).isNull());
  EXPECT_FALSE(d.objectForKey(QStringLiteral("missing")).isValid());
}

TEST(UserDefaults, RemovalRefusalsAndNullsChangeNothingElse) {
  const QString path = freshPath();
  UserDefaults d(path);
  d.setString(QStringLiteral("v"), QStringLiteral("a"));
  d.setString(QStringLiteral("w"), QStringLiteral("b"));
  // A value a property list cannot hold is refused and leaves the old one.
  EXPECT_FALSE(d.setObject(QVariant::fromValue(QPoint(1, 2)), QStringLiteral("a")));
  // The unsupported value sits inside a list here, so the check has to look into containers and
  // not only at the outer type.
  EXPECT_FALSE(d.setObject(QVariant(QVariantList{QVariant::fromValue(QPoint(1, 2))}), QStringLiteral("a")));
  EXPECT_EQ(d.stringForKey(QStringLiteral("a")), QStringLiteral("v"));
  // A null string or an invalid value removes.
  d.setString(QString(), QStringLiteral("a"));
  EXPECT_FALSE(d.containsObjectForKey(QStringLiteral("a")));
  // Removal through an invalid value counts as success, unlike the refusals above, which return
  // false.
  EXPECT_TRUE(d.setObject(QVariant(), QStringLiteral("b")));
  EXPECT_FALSE(d.containsObjectForKey(QStringLiteral("b")));
  d.setInteger(1, QStringLiteral("c"));
  d.removeObjectForKey(QStringLiteral("c"));
  d.removeObjectForKey(QStringLiteral("never there"));
  ASSERT_TRUE(d.synchronize());
  EXPECT_TRUE(PropertyList::readFile(path).toMap().isEmpty());
}

TEST(UserDefaults, ChangesAreWrittenOnTheNextTurnAndAnnounced) {
  const QString path = freshPath();
  UserDefaults d(path);
  int posted = 0;
  auto token = NotificationCenter::defaultCenter().addObserverForName(
      UserDefaultsDidChangeNotification, &d, [&](const Notification&) { ++posted; });
  d.setInteger(3, QStringLiteral("n"));
  d.removeObjectForKey(QStringLiteral("n"));
  d.removeObjectForKey(QStringLiteral("n"));  // nothing to remove: no notice
  d.setInteger(4, QStringLiteral("n"));
  // The set, the first removal and the second set each post once. No event loop has run yet, so
  // notices arrive inside the calls while the write is deferred.
  EXPECT_EQ(posted, 3);
  EXPECT_FALSE(QFile::exists(path));  // not inside the caller
  ASSERT_TRUE(spinUntil([&] { return QFile::exists(path); }));
  // Only the last state reaches the file: 3 was set and removed before the write, so 4 is found.
  EXPECT_EQ(PropertyList::readFile(path).toMap().value(QStringLiteral("n")).toLongLong(), 4);
}

// The temporary object dies at the end of its statement, with no synchronize() and no event loop
// turn, so the value must have been written during destruction.
TEST(UserDefaults, DestructionWritesPendingChanges) {
  const QString path = freshPath();
  { UserDefaults(path).setString(QStringLiteral("kept"), QStringLiteral("k")); }
  EXPECT_EQ(UserDefaults(path).stringForKey(QStringLiteral("k")), QStringLiteral("kept"));
}

TEST(UserDefaults, AnUnreadableFileStartsEmptyAndIsReplaced) {
  const QString path = freshPath();
  // The parent directory has to be made by hand, since the junk file is placed before any
  // UserDefaults object exists.
  ASSERT_TRUE(FileManager::defaultManager().createDirectoryAtPath(QFileInfo(path).path(), true));
  ASSERT_TRUE(FileManager::defaultManager().writeAtomically(path, "not a property list"));
  UserDefaults d(path);
  EXPECT_TRUE(d.dictionaryRepresentation().isEmpty());
  d.setBool(true, QStringLiteral("x"));
  ASSERT_TRUE(d.synchronize());
  EXPECT_TRUE(UserDefaults(path).boolForKey(QStringLiteral("x")));
  EXPECT_EQ(fileMode(path), 0600u);
}

TEST(UserDefaults, SynchronizeReportsAWriteFailure) {
  const QString dir = QString::fromStdString(zktest::makeTempDir("ro").string());
  // The file's place is taken by a directory, so the rename cannot succeed.
  const QString path = dir + "/defaults.plist";
  // The extra child keeps the directory from being empty.
  ASSERT_TRUE(QDir().mkpath(path + "/occupied"));
  UserDefaults d(path);
  d.setBool(true, QStringLiteral("x"));
  Error error;
  EXPECT_FALSE(d.synchronize(&error));
  EXPECT_FALSE(error.isNull());
  // Still pending: a later synchronize tries again.
  ASSERT_FALSE(path.isEmpty());
  // An empty path would make QDir mean the current directory, so the assertion above keeps this
  // recursive delete away from it.
  ASSERT_TRUE(QDir(path).removeRecursively());
  // Nothing is set between the two calls, so the value found afterwards was kept through the
  // failure. The same Error object is passed again, and success must clear it.
  EXPECT_TRUE(d.synchronize(&error));
  EXPECT_TRUE(error.isNull());
  EXPECT_TRUE(UserDefaults(path).boolForKey(QStringLiteral("x")));
}

TEST(UserDefaults, RectsAndPointsAsTextForms) {
  UserDefaults d(freshPath());
  d.setRect(Rect(10, 20.5, 300, 400), QStringLiteral("ZK move window frame"));
  // The text form is {{x, y}, {width, height}}. Whole numbers carry no decimal part, while 20.5
  // keeps its fraction.
  EXPECT_EQ(d.stringForKey(QStringLiteral("ZK move window frame")), QStringLiteral("{{10, 20.5}, {300, 400}}"));
  EXPECT_EQ(d.rectForKey(QStringLiteral("ZK move window frame")), Rect(10, 20.5, 300, 400));
  d.setPoint(Point{-3, 4}, QStringLiteral("p"));
  EXPECT_EQ(d.stringForKey(QStringLiteral("p")), QStringLiteral("{-3, 4}"));
  // The extra parentheses are needed because the macro would otherwise split its arguments at the
  // comma inside the braces.
  EXPECT_EQ(d.pointForKey(QStringLiteral("p")), (Point{-3, 4}));
  // Read leniently, zeros when absent or not text.
  d.setString(QStringLiteral(" {{1,2},{3,4}}"), QStringLiteral("loose"));
  EXPECT_EQ(d.rectForKey(QStringLiteral("loose")), Rect(1, 2, 3, 4));
  d.setString(QStringLiteral("{ 5 , 6 }"), QStringLiteral("loosePoint"));
  EXPECT_EQ(d.pointForKey(QStringLiteral("loosePoint")), (Point{5, 6}));
  EXPECT_EQ(d.rectForKey(QStringLiteral("absent")), Rect());
  // A number does have a string reading, as the conversion table shows, but must still give a zero
  // rect and point.
  d.setInteger(5, QStringLiteral("number"));
  EXPECT_EQ(d.rectForKey(QStringLiteral("number")), Rect());
  EXPECT_EQ(d.pointForKey(QStringLiteral("number")), Point());
}
