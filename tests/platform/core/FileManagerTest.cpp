#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>

#include "platform/core/FileManager.h"
#include "support/TestEnvironment.h"
#include "tests/support/QtPrinters.h"

using platform::Error;
using platform::FileManager;

namespace {
QString tempDir() {
  return QString::fromStdString(zktest::makeTempDir("fm").string());
}
}  // namespace

TEST(FileManager, XdgDirectories) {
  const QString home = QString::fromStdString(zktest::privateHome().string());
  EXPECT_EQ(FileManager::applicationSupportDirectory(), home + QStringLiteral("/.local/share"));
  EXPECT_EQ(FileManager::cachesDirectory(), home + QStringLiteral("/.cache"));
  EXPECT_EQ(FileManager::configDirectory(), home + QStringLiteral("/.config"));
  EXPECT_TRUE(FileManager::documentsDirectory().startsWith(home));
  EXPECT_EQ(FileManager::temporaryDirectory(), QDir::cleanPath(home));
}

TEST(FileManager, CreateExistsRemove) {
  auto& fm = FileManager::defaultManager();
  const QString root = tempDir();
  const QString deep = root + QStringLiteral("/a/b/c");
  Error error;
  EXPECT_FALSE(fm.createDirectoryAtPath(deep, false, &error));
  EXPECT_EQ(error.code(), platform::FileNoSuchFileError);
  EXPECT_TRUE(fm.createDirectoryAtPath(deep, true, &error));
  EXPECT_TRUE(fm.createDirectoryAtPath(deep, true));  // already there
  bool isDir = false;
  EXPECT_TRUE(fm.fileExistsAtPath(deep, &isDir));
  EXPECT_TRUE(isDir);
  ASSERT_TRUE(fm.writeAtomically(deep + QStringLiteral("/f.txt"), "hello"));
  EXPECT_TRUE(fm.fileExistsAtPath(deep + QStringLiteral("/f.txt"), &isDir));
  EXPECT_FALSE(isDir);
  EXPECT_FALSE(fm.isDirectoryAtPath(deep + QStringLiteral("/f.txt")));
  EXPECT_EQ(fm.fileSizeAtPath(deep + QStringLiteral("/f.txt")), 5);
  EXPECT_EQ(fm.fileSizeAtPath(deep), -1);
  EXPECT_EQ(fm.fileSizeAtPath(root + QStringLiteral("/none")), -1);
  // A file in the way of a directory.
  EXPECT_FALSE(fm.createDirectoryAtPath(deep + QStringLiteral("/f.txt"), true, &error));

  EXPECT_TRUE(fm.removeItemAtPath(root + QStringLiteral("/a"), &error));  // recursive
  EXPECT_FALSE(fm.fileExistsAtPath(root + QStringLiteral("/a")));
  EXPECT_FALSE(fm.removeItemAtPath(root + QStringLiteral("/a"), &error));
  EXPECT_EQ(error.domain(), platform::CocoaErrorDomain);
  EXPECT_EQ(error.userInfo().value(platform::FilePathErrorKey).toString(), root + QStringLiteral("/a"));
  EXPECT_FALSE(fm.fileExistsAtPath(QString()));
}

TEST(FileManager, ListingsAreSortedByName) {
  auto& fm = FileManager::defaultManager();
  const QString root = tempDir();
  for (const char* name : {"b.png", "B.png", "a10", "a2", ".hidden", "日本"})
    ASSERT_TRUE(fm.writeAtomically(root + u'/' + QString::fromUtf8(name), "x"));
  ASSERT_TRUE(fm.createDirectoryAtPath(root + QStringLiteral("/dir"), false));
  Error error;
  EXPECT_EQ(fm.contentsOfDirectoryAtPath(root, &error),
            (QStringList{".hidden", "B.png", "a10", "a2", "b.png", "dir", "日本"}));
  EXPECT_TRUE(error.isNull());
  EXPECT_TRUE(fm.contentsOfDirectoryAtPath(root + QStringLiteral("/missing"), &error).isEmpty());
  EXPECT_EQ(error.code(), platform::FileReadNoSuchFileError);
}

TEST(FileManager, MoveAndCopyNeverOverwrite) {
  auto& fm = FileManager::defaultManager();
  const QString root = tempDir();
  ASSERT_TRUE(fm.createDirectoryAtPath(root + QStringLiteral("/src/sub"), true));
  ASSERT_TRUE(fm.writeAtomically(root + QStringLiteral("/src/sub/f"), "data"));
  Error error;
  EXPECT_TRUE(fm.copyItemAtPath(root + QStringLiteral("/src"), root + QStringLiteral("/copy"), &error));
  EXPECT_EQ(fm.contentsAtPath(root + QStringLiteral("/copy/sub/f")), QByteArray("data"));
  EXPECT_FALSE(fm.copyItemAtPath(root + QStringLiteral("/src"), root + QStringLiteral("/copy"), &error));
  EXPECT_EQ(error.code(), platform::FileWriteFileExistsError);

  EXPECT_TRUE(fm.moveItemAtPath(root + QStringLiteral("/src"), root + QStringLiteral("/moved"), &error));
  EXPECT_FALSE(fm.fileExistsAtPath(root + QStringLiteral("/src")));
  EXPECT_EQ(fm.contentsAtPath(root + QStringLiteral("/moved/sub/f")), QByteArray("data"));
  EXPECT_FALSE(fm.moveItemAtPath(root + QStringLiteral("/moved"), root + QStringLiteral("/copy"), &error));
  EXPECT_EQ(error.code(), platform::FileWriteFileExistsError);
  EXPECT_TRUE(fm.fileExistsAtPath(root + QStringLiteral("/moved/sub/f")));
  EXPECT_FALSE(fm.moveItemAtPath(root + QStringLiteral("/nothing"), root + QStringLiteral("/x"), &error));
  EXPECT_EQ(error.code(), platform::FileReadNoSuchFileError);
}

TEST(FileManager, AtomicWritesReplaceWholeAndSetTheMode) {
  auto& fm = FileManager::defaultManager();
  const QString root = tempDir();
  const QString file = root + QStringLiteral("/defaults.plist");
  ASSERT_TRUE(fm.writeAtomically(file, QByteArray(10000, 'a')));
  ASSERT_TRUE(fm.writeAtomically(file, "short", nullptr, 0600));
  EXPECT_EQ(fm.contentsAtPath(file), QByteArray("short"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No temporary files are left behind.
  EXPECT_EQ(fm.contentsOfDirectoryAtPath(root), QStringList{"defaults.plist"});
  Error error;
  EXPECT_FALSE(fm.writeAtomically(root + QStringLiteral("/no/such/dir/f"), "x", &error));
  EXPECT_EQ(error.code(), platform::FileNoSuchFileError);
  EXPECT_TRUE(fm.contentsAtPath(root + QStringLiteral("/none")).isNull());
  ASSERT_TRUE(fm.writeAtomically(root + QStringLiteral("/empty"), QByteArray()));
  EXPECT_FALSE(fm.contentsAtPath(root + QStringLiteral("/empty")).isNull());
}
