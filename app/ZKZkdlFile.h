#pragma once

#include <QString>

// A "zkdl" file holds the part of a download link behind "zkdl://". It is
// outside input: a file over this size is refused unread.
inline constexpr qint64 ZKZkdlFileMaxBytes = 64 * 1024;

// Whether the path names a zkdl file by its extension (any case).
bool ZKIsZkdlPath(const QString& path);
// The link the file holds: its text read as UTF-8, else UTF-16 with a
// byte-order mark, else Shift_JIS, trimmed, behind "zkdl://". Kept as text:
// a link of real length is no valid QUrl. Null when the file cannot be read,
// is too large, does not decode or holds only blanks.
QString ZKZkdlLinkFromFile(const QString& path);
// The link from the file's text.
QString ZKZkdlLinkFromText(const QString& text);
