#pragma once

// Portability layer of the container library: every reader reaches files,
// memory and locks only through these functions.

#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

void LibraryInitialize();
void LibraryFinalize();

// Fatal check for programming errors only; never fed from book data.
void vebook_assert(int32_t exp);

void LogMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

uint8_t* AllocBytes(uint32_t size);
void FreeBytes(uint8_t* bytes);

bool AlwaysTrue();

// Drive-letter style path splitting; any output may be null.
void SplitPath(const char* path, std::string* drive, std::string* directory, std::string* name,
               std::string* extension);
// Any input may be null.
void MakePath(std::string& out, const char* drive, const char* directory, const char* name,
              const char* extension);

enum { FILE_MODE_READ = 1, FILE_MODE_WRITE = 2, FILE_MODE_APPEND = 3, FILE_MODE_UPDATE = 4 };
enum { FILE_SEEK_SET = 0, FILE_SEEK_CUR = 1, FILE_SEEK_END = 2 };

FILE* FileOpen(const char* path, int mode);
void FileClose(FILE* file);
// True unless the stream reports an error; a short count at the end is not one.
bool FileRead(FILE* file, void* buffer, size_t n, size_t* done);
bool FileWrite(FILE* file, const void* buffer, size_t n, size_t* done);
bool FileSeek(FILE* file, int32_t offset, int origin);
// 0xFFFFFFFF when the size cannot be told or does not fit in 32 bits.
uint32_t FileLength(FILE* file);

struct EbookMutex {
  pthread_mutex_t mutex;
  uint8_t pad[64 > sizeof(pthread_mutex_t) ? 64 - sizeof(pthread_mutex_t) : 1];
};

EbookMutex* MutexCreate(const pthread_mutexattr_t* attributes = nullptr);
void MutexDestroy(EbookMutex* mutex);
void MutexLock(EbookMutex* mutex);
void MutexUnlock(EbookMutex* mutex);

// The library's only locking idiom; a null mutex makes it a no-op, which is how
// single-thread mode shares the code.
class ScopedLock {
 public:
  explicit ScopedLock(EbookMutex* mutex) : m_mutex(mutex) {
    if (m_mutex) MutexLock(m_mutex);
  }
  ~ScopedLock() {
    if (m_mutex) MutexUnlock(m_mutex);
  }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  EbookMutex* m_mutex;
};

int64_t GetMilliseconds();

// 32 lowercase hex digits and a NUL into out.
void MD5Hex(const void* bytes, size_t length, char out[33]);
void HexToBytes(const char* text, uint8_t* out, size_t n);
