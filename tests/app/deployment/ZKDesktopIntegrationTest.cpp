/*
 * Checks how the application registers its link type with the desktop, and how it takes the role
 * of default handler and gives it back. Tool calls go to a runner set by the fixture, which
 * records each command line and answers xdg-mime from a mimeapps.list file in a temporary
 * directory. The tests read and write that file directly too, so they can prepare a handler and
 * check the exact text left behind. The handler from before is remembered in the standard user
 * defaults, whose key is cleared before and after each test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "app/ZKDesktopIntegration.h"
#include "platform/core/UserDefaults.h"
#include "support/TestEnvironment.h"

namespace desktop = ZKDesktopIntegration;

namespace {

// The desktop's tools as far as these tests need them: the default
// handler lives in mimeapps.list under the temporary config directory.
class DesktopIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = QString::fromStdString(zktest::makeTempDir("desktop").string());
    // Both homes are moved into the temporary directory, so installing does not touch the entries
    // of the user who runs the tests.
    qputenv("XDG_DATA_HOME", (base_ + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (base_ + "/config").toUtf8());
    QDir().mkpath(base_ + "/config");
    // A handler remembered by an earlier run would otherwise be taken for the one to give back.
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(desktop::PreviousHandlerKey);
    desktop::setToolRunner([this](const QString& program, const QStringList& arguments) {
      runs << (QStringList{program} + arguments).join(u' ');
      // The database tools just report exit code 0 without output. For xdg-mime, "query" returns
      // the current default and a line end, as the real tool prints it. Other calls are taken as
      // "default", whose next argument is the desktop file.
      if (program != QLatin1String("xdg-mime")) return desktop::ToolRun{0, {}};
      if (arguments.value(0) == QLatin1String("query")) return desktop::ToolRun{0, defaultLine() + u'\n'};
      setDefault(arguments.value(1));
      return desktop::ToolRun{0, {}};
    });
  }
  void TearDown() override {
    desktop::setToolRunner(nullptr);
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(desktop::PreviousHandlerKey);
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CONFIG_HOME");
  }
  QString mimeapps() const { return base_ + "/config/mimeapps.list"; }
  QString read(const QString& path) const {
    QFile file(path);
    // A missing file reads as empty text, so the default can be asked for before mimeapps.list
    // exists.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  void write(const QString& path, const QString& text) const {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
  }
  // The first handler of the link type in the default section.
  QString defaultLine() const {
    const QString text = read(mimeapps());
    const qsizetype start = text.indexOf(QStringLiteral("[Default Applications]\n"));
    if (start < 0) return {};
    // Cuts the text at the next line that opens a section, so the same type under "[Added
    // Associations]" does not count. The match then ends at the semicolon:
    // "application/x-zkdl=other-reader.desktop;" gives "other-reader.desktop".
    const QString section = text.mid(start).section(QStringLiteral("\n["), 0, 0);
    const auto match = QRegularExpression(QStringLiteral("application/x-zkdl=([^;\\n]*)")).match(section);
    return match.hasMatch() ? match.captured(1) : QString();
  }
  void setDefault(const QString& handler) const {
    QStringList out;
    bool defaults = false, placed = false;
    for (const QString& line : read(mimeapps()).split(u'\n', Qt::SkipEmptyParts)) {
      // Each section header switches the flag on or off, so the lines after it are judged by their
      // own section.
      if (line.startsWith(u'[')) defaults = line == QLatin1String("[Default Applications]");
      // Drops the old default, but only in this section. The same line under another header is
      // copied.
      if (defaults && line.startsWith(QLatin1String("application/x-zkdl="))) continue;
      out << line;
      // The first line that gets here with the flag set is the header itself, so the new default
      // lands right below it. The comma keeps both steps under the one condition.
      if (defaults && !placed) out << QStringLiteral("application/x-zkdl=") + handler + u';', placed = true;
    }
    // Without a default section in the file, one is added at the end.
    if (!placed)
      out << QStringLiteral("[Default Applications]")
          << QStringLiteral("application/x-zkdl=") + handler + u';';
    write(mimeapps(), out.join(u'\n') + u'\n');
  }

  QString base_;
  QStringList runs;
};

}  // namespace

// Written once, registered once; a changed scheme writes the entry again.
TEST_F(DesktopIntegration, InstallWritesUnderTheDataHomeOnlyWhatChanged) {
  QString error;
  EXPECT_TRUE(desktop::install("/usr/bin/zkreader", {}, &error)) << error.toStdString();
  const QString entry = read(base_ + "/data/applications/zkreader.desktop");
  EXPECT_TRUE(entry.contains("MimeType=application/x-zkdl;x-scheme-handler/zkdl;\n")) << entry.toStdString();
  EXPECT_TRUE(read(base_ + "/data/mime/packages/zkreader-mime.xml").contains("application/x-zkdl"));
  EXPECT_EQ(runs, (QStringList{"update-desktop-database " + base_ + "/data/applications",
                               "update-mime-database " + base_ + "/data/mime"}));
  runs.clear();
  // An empty scheme counts as no second scheme, so the entry stays the same and no tool runs.
  EXPECT_FALSE(desktop::install("/usr/bin/zkreader", {QString()}, &error));
  EXPECT_TRUE(runs.isEmpty());
  EXPECT_TRUE(desktop::install("/usr/bin/zkreader", {"com.example.zkdl"}, &error));
  EXPECT_TRUE(
      read(base_ + "/data/applications/zkreader.desktop").contains("x-scheme-handler/com.example.zkdl;"));
  // Only the desktop entry names the scheme. The MIME package is unchanged, so its database is not
  // updated again.
  EXPECT_EQ(runs, QStringList{"update-desktop-database " + base_ + "/data/applications"});
}

// The second call finds this application as the default already. If it remembered that as the
// handler from before, giving back would change nothing.
TEST_F(DesktopIntegration, TheDefaultHandlerIsTakenAndGivenBack) {
  setDefault("other-reader.desktop");
  EXPECT_FALSE(desktop::isDefaultHandler());
  EXPECT_TRUE(desktop::makeDefaultHandler());
  EXPECT_EQ(defaultLine(), desktop::DesktopFileName);
  EXPECT_TRUE(desktop::makeDefaultHandler());  // twice: the handler before is kept
  EXPECT_TRUE(desktop::restoreDefaultHandler());
  EXPECT_EQ(defaultLine(), "other-reader.desktop");
  EXPECT_FALSE(desktop::isDefaultHandler());
}

// Without a handler before, giving back takes only this application's
// association away; the file's other lines stay.
TEST_F(DesktopIntegration, WithoutAHandlerBeforeOnlyTheOwnAssociationGoes) {
  // The application is listed as an added association only, which does not make it the default.
  // That line belongs to the user's file and must survive the giving back.
  write(mimeapps(),
        "[Added Associations]\napplication/x-zkdl=zkreader.desktop;\n[Default Applications]\n"
        "text/plain=editor.desktop;\n");
  EXPECT_TRUE(desktop::makeDefaultHandler());
  EXPECT_TRUE(desktop::isDefaultHandler());
  EXPECT_TRUE(desktop::restoreDefaultHandler());
  EXPECT_FALSE(desktop::isDefaultHandler());
  const QString text = read(mimeapps());
  EXPECT_TRUE(text.contains("text/plain=editor.desktop;")) << text.toStdString();
  EXPECT_TRUE(text.contains("[Added Associations]\napplication/x-zkdl=zkreader.desktop;"))
      << text.toStdString();
  // Nothing to give back: nothing changes.
  EXPECT_TRUE(desktop::restoreDefaultHandler());
  // Compared with the whole text from before, so even a rewrite that changed only the layout would
  // be noticed.
  EXPECT_EQ(read(mimeapps()), text);
}

TEST_F(DesktopIntegration, WithoutTheToolsNothingFails) {
  // Replaces the fixture's runner. An empty ToolRun stands for a tool that could not be run.
  desktop::setToolRunner([](const QString&, const QStringList&) { return desktop::ToolRun(); });
  QString error;
  // The files can be written without the tools, which only refresh the databases afterwards, so
  // installing still reports success.
  EXPECT_TRUE(desktop::install("/usr/bin/zkreader", {}, &error)) << error.toStdString();
  EXPECT_FALSE(desktop::isDefaultHandler());
  // Taking the role needs xdg-mime and so reports failure. Giving back finds no remembered handler
  // and no association to remove, and that counts as success.
  EXPECT_FALSE(desktop::makeDefaultHandler());
  EXPECT_TRUE(desktop::restoreDefaultHandler());
}
