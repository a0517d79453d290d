#pragma once

// The text engine's stream callbacks, in the manner of the C library's file
// functions. A path with the extension "db" is a plain file, opened
// read-only and only inside the current reader's temporary directory; every
// other path is a stream of the current contents reader (XDFileReader).
// Implemented by the facades (zknqxlib/facades).

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct XDFileStream;

// Null when nothing can serve the path (no reader, a write mode, a missing file).
XDFileStream* XDFileOpen(const char* path, const char* mode);
// One byte, or -1 at the end of the stream.
int XDFileGetChar(XDFileStream* stream);
// 0 on success.
int XDFileSeek(XDFileStream* stream, int64_t offset, int whence);
// Whole items read or written.
int64_t XDFileRead(void* buffer, size_t size, size_t count, XDFileStream* stream);
int64_t XDFileWrite(const void* data, size_t size, size_t count, XDFileStream* stream);
int64_t XDFileTell(XDFileStream* stream);
int XDFileFlush(XDFileStream* stream);
int XDFileError(XDFileStream* stream);
// Ends the stream and frees its record.
int XDFileClose(XDFileStream* stream);
// 0, or the file manager's error code.
int XDFileRemove(const char* path);
int XDFileCopy(const char* from, const char* to);
