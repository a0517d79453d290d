#include "platform/ui/Workspace.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include "platform/core/Bundle.h"

namespace platform {

namespace {
std::function<bool(const QUrl&)>& opener() {
  static std::function<bool(const QUrl&)> f;
  return f;
}

bool writeFile(const QString& path, const QByteArray& data, QString* error) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
    if (error) *error = QStringLiteral("Cannot create the directory of %1").arg(path);
    return false;
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
    if (error) *error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
    return false;
  }
  return true;
}

// An Exec argument in double quotes: `"`, backquote, `$` and `\` take a
// backslash, which the entry's own string rules then double; `%` doubles.
QString quotedExec(const QString& path) {
  QString quoted;
  for (QChar c : path) {
    if (c == u'"' || c == u'`' || c == u'$') quoted += QStringLiteral("\\\\");
    if (c == u'\\') quoted += QStringLiteral("\\\\\\");
    if (c == u'%') quoted += u'%';
    quoted += c;
  }
  return u'"' + quoted + u'"';
}

// A URL scheme as RFC 3986 spells one; anything else could break the entry's lines.
bool isSchemeName(const QString& scheme) {
  if (scheme.isEmpty() || !scheme.at(0).isLetter() || scheme.at(0).unicode() > 0x7F) return false;
  for (QChar c : scheme) {
    const char16_t u = c.unicode();
    const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '+' ||
                    u == '-' || u == '.';
    if (!ok) return false;
  }
  return true;
}
}  // namespace

namespace Workspace {

bool isOpenableURL(const QUrl& url) {
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == u"mailto") return !url.path().isEmpty();
  return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool openURL(const QUrl& url) {
  if (!isOpenableURL(url)) return false;
  if (opener()) return opener()(url);
  return QDesktopServices::openUrl(url);
}

void setURLOpener(std::function<bool(const QUrl&)> f) { opener() = std::move(f); }

}  // namespace Workspace

bool installDesktopEntry(const QString& executable, QString* error, const QStringList& extraSchemes) {
  const Bundle& bundle = Bundle::mainBundle();
  const QString entryTemplate = bundle.pathForResource(QStringLiteral("zkreader"), QStringLiteral("desktop"),
                                                       QStringLiteral("desktop"));
  const QString mimeInfo = bundle.pathForResource(QStringLiteral("zkreader-mime"), QStringLiteral("xml"),
                                                  QStringLiteral("desktop"));
  QFile entryFile(entryTemplate), mimeFile(mimeInfo);
  if (entryTemplate.isEmpty() || mimeInfo.isEmpty() || !entryFile.open(QIODevice::ReadOnly) ||
      !mimeFile.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("The desktop entry resources are missing.");
    return false;
  }
  QString entry = QString::fromUtf8(entryFile.readAll());
  entry.replace(QStringLiteral("@EXEC@"), quotedExec(executable));
  QString claimed;
  for (const QString& scheme : extraSchemes)
    if (isSchemeName(scheme) && scheme.compare(QLatin1String("zkdl"), Qt::CaseInsensitive) != 0)
      claimed += QStringLiteral("x-scheme-handler/") + scheme.toLower() + u';';
  entry.replace(QStringLiteral("x-scheme-handler/zkdl;"), QStringLiteral("x-scheme-handler/zkdl;") + claimed);
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return writeFile(data + QStringLiteral("/applications/zkreader.desktop"), entry.toUtf8(), error) &&
         writeFile(data + QStringLiteral("/mime/packages/zkreader-mime.xml"), mimeFile.readAll(), error);
}

}  // namespace platform
