// The engine's file layer: C-library-like calls over the 80-slot table.
// Paths and modes arrive as zero-terminated UTF-16 and reach the file
// system as UTF-8.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <cerrno>
#include <climits>
#include <cstdio>

#include "engine/zkhost.h"
#include "renderer/host/EngineFileHandleTable.h"
#include "renderer/host/HostText.h"
#include "zknqxlib/XDFileCallbacks.h"

// Built on the first call and the same object afterwards, so a handle number means the same file
// everywhere in the process.
EngineFileHandleTable& EngineFileHandleTable::shared() {
  static EngineFileHandleTable table;
  return table;
}

// Handles run from 1 to kSlots, which leaves 0 free to mean no handle. The lowest free number
// wins, so a closed handle's number is soon used again: with 1 and 3 taken, the next claim gets 2.
int32_t EngineFileHandleTable::firstFree() const {
  for (int32_t h = 1; h <= kSlots; ++h)
    if (slots_[h].kind == Free) return h;
  return 0;
}

// With a full table the result is 0 and the object is not recorded, so the caller still owns it
// and has to close it.
int32_t EngineFileHandleTable::claim(void* object, Kind kind) {
  int32_t h = firstFree();
  if (h) slots_[h] = Slot{object, kind};
  return h;
}

// Forgets the object without closing it; that is the caller's part.
void EngineFileHandleTable::clear(int32_t handle) {
  if (valid(handle)) slots_[handle] = Slot{};
}

int32_t EngineFileHandleTable::openCount() const {
  int32_t n = 0;
  for (int32_t h = 1; h <= kSlots; ++h) n += slots_[h].kind != Free;
  return n;
}

namespace {

EngineFileHandleTable& table() {
  return EngineFileHandleTable::shared();
}

QByteArray pathBytes(const uint16_t* path) {
  return bvf_string_from_utf16(path).toUtf8();
}

// The text after the last ".", or the whole path without one.
QString suffixOf(const QString& path) {
  qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? path : path.mid(dot + 1);
}

bool suffixIs(const QString& suffix, const char* name) {
  return suffix.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// "letter" tells a decided "w" from a mode without r, w or a, since both leave read and append
// false.
struct Mode {
  bool read = false, append = false, update = false, letter = false;
};

// Read from the last character to the first, so the first of r, w and a
// decides and a "+" anywhere adds update.
Mode parseMode(const QString& text) {
  Mode m;
  // For "wa" the loop meets a first and sets append, then w clears it again, so the file opens as
  // for "w".
  for (qsizetype i = text.size() - 1; i >= 0; --i) {
    switch (text[i].unicode()) {
      case '+':
        m.update = true;
        break;
      case 'r':
        m.read = true, m.append = false, m.letter = true;
        break;
      case 'a':
        m.append = true, m.read = false, m.letter = true;
        break;
      case 'w':
        m.read = false, m.append = false, m.letter = true;
        break;
      default:
        break;
    }
  }
  return m;
}

// Opens a regular file only: a pipe or device would block or never end.
FILE* openPlain(const QByteArray& path, const QString& modeText) {
  Mode m = parseMode(modeText);
  // A mode without any of the three letters still creates the file and opens it for writing, but
  // keeps its content.
  bool truncate = m.letter && !m.read && !m.append;  // "w" decided
  // O_NONBLOCK keeps the open itself from waiting on a pipe's other end. It is taken off again
  // once the file is known to be a regular one.
  int flags = O_CLOEXEC | O_NONBLOCK;
  if (m.read) {
    flags |= m.update ? O_RDWR : O_RDONLY;
  } else {
    // O_TRUNC is not among the flags: the content is cut further down, after the type check, so
    // nothing but a regular file is ever cut.
    flags |= (m.update ? O_RDWR : O_WRONLY) | O_CREAT;
  }
  int fd = ::open(path.constData(), flags, 0644);
  if (fd < 0) return nullptr;
  struct stat st {};
  // Tests the open descriptor, not the path, so the file checked is the one that will be used. A
  // directory can be opened for reading and is turned away here.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (truncate && ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return nullptr;
  }
  // fdopen does not truncate, so "wb" only asks for a write-only stream. The mode has to agree
  // with the access flags of the descriptor, hence "r+b" wherever O_RDWR was used.
  const char* fmode = m.read ? (m.update ? "r+b" : "rb") : (m.update ? "r+b" : "wb");
  FILE* file = ::fdopen(fd, fmode);
  if (!file) {
    ::close(fd);
    return nullptr;
  }
  // From here the stream owns the descriptor, so a failure goes through fclose. Appending is only
  // a starting position, as O_APPEND is not set: after a seek, writes land where the seek went.
  if (m.append && std::fseek(file, 0, SEEK_END) != 0) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

// This and streamOf check the kind before they cast and give null for the other kind. The calls
// below use that null to choose between stdio and the container library.
FILE* plainOf(XswFile f) {
  return table().kind(f) == EngineFileHandleTable::PlainFile ? static_cast<FILE*>(table().object(f))
                                                             : nullptr;
}
XDFileStream* streamOf(XswFile f) {
  return table().kind(f) == EngineFileHandleTable::ContainerStream
             ? static_cast<XDFileStream*>(table().object(f))
             : nullptr;
}

// Narrows without changing the sign: 3000000000 becomes 2147483647, and any negative count becomes
// -1.
int32_t clampCount(int64_t n) {
  return n < 0 ? -1 : n > INT32_MAX ? INT32_MAX : int32_t(n);
}

}  // namespace

// Needs a real dot, unlike suffixOf: "book.ZKNX" gives 1, a file named just "zknx" gives 0.
int32_t xsw_path_is_zknx(const QString& path) {
  qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  return dot >= 0 && suffixIs(path.mid(dot + 1), "zknx") ? 1 : 0;
}

// Any failure gives 0. Container paths go to XDFileOpen with the mode text unparsed, other paths
// through openPlain; whatever was opened is closed again if no slot can be claimed for it.
XswFile xsw_file_open(const uint16_t* path, const uint16_t* mode) {
  if (!path || !mode) return 0;
  const QString pathText = bvf_string_from_utf16(path);
  const QString modeText = bvf_string_from_utf16(mode);
  const QByteArray bytes = pathText.toUtf8();
  if (xsw_path_is_zknx(pathText)) {
    XDFileStream* stream = XDFileOpen(bytes.constData(), modeText.toUtf8().constData());
    if (!stream) return 0;
    XswFile h = table().claim(stream, EngineFileHandleTable::ContainerStream);
    if (!h) XDFileClose(stream);
    return h;
  }
  if (!table().firstFree()) return 0;  // nothing is created for an open that cannot be kept
  FILE* file = openPlain(bytes, modeText);
  if (!file) return 0;
  XswFile h = table().claim(file, EngineFileHandleTable::PlainFile);
  if (!h) std::fclose(file);
  return h;
}

// Closing handle 0 is a success that does nothing, while a handle not in use gives -1. The slot is
// emptied before the object is closed, so the table never keeps a pointer to a closed file.
int32_t xsw_file_close(XswFile f) {
  if (f == 0) return 0;
  if (!table().inUse(f)) return -1;
  if (FILE* file = plainOf(f)) {
    table().clear(f);
    std::fclose(file);
    return 0;
  }
  // Has to be fetched before the clear, because streamOf reads the slot.
  XDFileStream* stream = streamOf(f);
  table().clear(f);
  return XDFileClose(stream);
}

namespace {

// Reads or writes whole items. A missing buffer (or handle 0) closes the
// handle it came with.
template <class Plain, class Stream>
int32_t transfer(const void* buffer, int32_t size, int32_t count, XswFile f, Plain plain, Stream stream) {
  // Comes before the size checks, so a null buffer closes the handle even when size or count is 0.
  if (!buffer || f == 0) {
    xsw_file_close(f);
    return -1;
  }
  // Negative values must stop here: as size_t, -1 would turn into an enormous length.
  if (!table().inUse(f) || size < 0 || count < 0) return -1;
  if (size == 0 || count == 0) return 0;
  if (FILE* file = plainOf(f)) return clampCount(int64_t(plain(size_t(size), size_t(count), file)));
  return clampCount(stream(size_t(size), size_t(count), streamOf(f)));
}

}  // namespace

int32_t xsw_file_read(void* buffer, int32_t size, int32_t count, XswFile f) {
  return transfer(
      buffer, size, count, f,
      [buffer](size_t s, size_t n, FILE* file) { return std::fread(buffer, s, n, file); },
      [buffer](size_t s, size_t n, XDFileStream* stream) { return XDFileRead(buffer, s, n, stream); });
}

int32_t xsw_file_write(const void* buffer, int32_t size, int32_t count, XswFile f) {
  return transfer(
      buffer, size, count, f,
      [buffer](size_t s, size_t n, FILE* file) { return std::fwrite(buffer, s, n, file); },
      [buffer](size_t s, size_t n, XDFileStream* stream) { return XDFileWrite(buffer, s, n, stream); });
}

int32_t xsw_file_seek(XswFile f, int32_t offset, int32_t whence) {
  if (!table().inUse(f)) return -1;
  if (FILE* file = plainOf(f)) {
    int origin = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
    // Whence 7 with offset 100 has already fallen back to SEEK_SET, so clearing the offset lands
    // at byte 0 and not at 100.
    if (whence < 0 || whence > 2) offset = 0;  // any other whence goes to the start
    return fseeko(file, off_t(offset), origin) == 0 ? 0 : -1;
  }
  // The container library gets whence as it came, without the fallback used for plain files.
  return XDFileSeek(streamOf(f), int64_t(offset), whence) == 0 ? 0 : -1;
}

int32_t xsw_file_tell(XswFile f) {
  if (!table().inUse(f)) return -1;
  int64_t at = -1;
  if (FILE* file = plainOf(f))
    at = int64_t(ftello(file));
  else
    at = XDFileTell(streamOf(f));
  // A position past 2147483647 is answered with -1 and not clamped, since a clamped number would
  // name a wrong place.
  return at < 0 || at > INT32_MAX ? -1 : int32_t(at);
}

int32_t xsw_file_getc(XswFile f) {
  if (!table().inUse(f)) return -1;
  if (FILE* file = plainOf(f)) {
    int c = std::fgetc(file);
    // Bytes come back as 0 to 255, so a 0xFF byte is 255 and cannot be mistaken for the -1 at the
    // end of the file.
    return c == EOF ? -1 : c;
  }
  return XDFileGetChar(streamOf(f));
}

// Only container streams have a status; a plain file answers 0.
int32_t xsw_file_reader_status(XswFile f) {
  XDFileStream* stream = streamOf(f);
  return stream ? XDFileError(stream) : 0;
}

int32_t xsw_file_remove(const uint16_t* path) {
  if (!path) return -1;
  QByteArray bytes = pathBytes(path);
  struct stat st {};
  // lstat looks at a link itself, so a link whose target is gone can still be removed. The rename
  // below relies on the same.
  if (::lstat(bytes.constData(), &st) != 0) return -1;
  return std::remove(bytes.constData()) == 0 ? 0 : -1;
}

int32_t xsw_file_rename(const uint16_t* from, const uint16_t* to) {
  if (!from || !to) return -1;
  QByteArray a = pathBytes(from), b = pathBytes(to);
  struct stat st {};
  if (::lstat(a.constData(), &st) != 0) return -1;
  return std::rename(a.constData(), b.constData()) == 0 ? 0 : -1;
}

XswPathType xsw_path_type(const uint16_t* path) {
  if (!path) return XSW_PATH_MISSING;
  struct stat st {};
  // stat follows links: a link to a directory counts as a directory and a broken link as missing.
  // Any other failure, such as a folder that may not be searched, also reads as missing.
  if (::stat(pathBytes(path).constData(), &st) != 0) return XSW_PATH_MISSING;
  if (S_ISREG(st.st_mode)) return XSW_PATH_FILE;
  if (S_ISDIR(st.st_mode)) return XSW_PATH_DIRECTORY;
  return XSW_PATH_OTHER;
}

// Judges by the suffix alone and never touches the file. A path without a dot is compared whole,
// so a file named just "txt" gives 2.
int32_t xsw_path_kind(const uint16_t* path) {
  if (!path) return 0;
  const QString suffix = suffixOf(bvf_string_from_utf16(path));
  if (suffixIs(suffix, "zbf") || suffixIs(suffix, "zb0") || suffixIs(suffix, "lvf") || suffixIs(suffix, "zknx"))
    return 1;
  if (suffixIs(suffix, "zbk") || suffixIs(suffix, "text") || suffixIs(suffix, "txt")) return 2;
  return 0;
}
