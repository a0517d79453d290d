#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace platform {

// The desktop's services: web pages open in the user's browser.
namespace Workspace {

// Opens a web address (http, https or mailto) with the desktop's handler.
// Other schemes are refused: addresses come from store replies and books,
// and must not start programs or open local files.
bool openURL(const QUrl& url);
bool isOpenableURL(const QUrl& url);

// Replaces the desktop handler (tests); null restores it.
void setURLOpener(std::function<bool(const QUrl&)> opener);

}  // namespace Workspace

// Registers the application with the desktop: a .desktop entry that opens
// book files and zkdl links with `executable`, and the MIME types of the
// book files. Written below the XDG data directory; answers false with
// `error` set when a file cannot be written. `extraSchemes` are claimed
// beside zkdl (names that are no URL scheme are left out).
bool installDesktopEntry(const QString& executable, QString* error = nullptr, const QStringList& extraSchemes = {});

}  // namespace platform
