#include <mspack.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "zknqxlib/ebook/EbookPageCodecs.h"

namespace {

// Declared first-file lengths above this are refused before any allocation.
constexpr uint32_t kMaxExtractedLength = 64u << 20;

struct MemoryStream {
  uint8_t* data;
  uint64_t length;  // readable bytes, or writable capacity
  uint64_t position;
};

struct ArchiveContext {
  // libmspack passes the context as a file name; keep it a valid C string.
  char name[8] = "memcab";
  mspack_system system;
  MemoryStream input{nullptr, 0, 0};
  MemoryStream output{nullptr, 0, 0};
};

ArchiveContext* ContextOf(mspack_system* system) {
  return reinterpret_cast<ArchiveContext*>(reinterpret_cast<char*>(system) - offsetof(ArchiveContext, system));
}

mspack_file* MemOpen(mspack_system* self, const char* filename, int mode) {
  ArchiveContext* context = ContextOf(self);
  if (filename != context->name) return nullptr;
  MemoryStream* stream = nullptr;
  if (mode == MSPACK_SYS_OPEN_READ)
    stream = &context->input;
  else if (mode == MSPACK_SYS_OPEN_WRITE)
    stream = &context->output;
  if (stream) stream->position = 0;
  return reinterpret_cast<mspack_file*>(stream);
}

void MemClose(mspack_file* file) {
  if (file) reinterpret_cast<MemoryStream*>(file)->position = 0;
}

// Short at the end like a file read: libmspack reads names 256 bytes at a
// time and checks the counts it needs itself.
int MemRead(mspack_file* file, void* buffer, int bytes) {
  auto* stream = reinterpret_cast<MemoryStream*>(file);
  if (!stream || bytes < 0 || stream->position > stream->length) return -1;
  uint64_t n = std::min<uint64_t>(uint64_t(bytes), stream->length - stream->position);
  if (n) std::memcpy(buffer, stream->data + stream->position, size_t(n));
  stream->position += n;
  return int(n);
}

int MemWrite(mspack_file* file, void* buffer, int bytes) {
  auto* stream = reinterpret_cast<MemoryStream*>(file);
  if (!stream || bytes < 0 || stream->position + uint64_t(bytes) > stream->length) return -1;
  if (bytes) std::memcpy(stream->data + stream->position, buffer, size_t(bytes));
  stream->position += uint64_t(bytes);
  return bytes;
}

int MemSeek(mspack_file* file, off_t offset, int mode) {
  auto* stream = reinterpret_cast<MemoryStream*>(file);
  if (!stream) return -1;
  int64_t target;
  switch (mode) {
    case MSPACK_SYS_SEEK_START:
      target = offset;
      break;
    case MSPACK_SYS_SEEK_CUR:
      target = int64_t(stream->position) + offset;
      break;
    case MSPACK_SYS_SEEK_END:
      target = int64_t(stream->length) + offset;
      break;
    default:
      return 0;
  }
  if (target < 0 || uint64_t(target) > stream->length) return -1;
  stream->position = uint64_t(target);
  return 0;
}

off_t MemTell(mspack_file* file) {
  auto* stream = reinterpret_cast<MemoryStream*>(file);
  return stream ? off_t(stream->position) : 0;
}

void MemMessage(mspack_file*, const char*, ...) {}

void* MemAlloc(mspack_system*, size_t bytes) { return std::malloc(bytes); }
void MemFree(void* pointer) { std::free(pointer); }
void MemCopy(void* source, void* destination, size_t bytes) { std::memmove(destination, source, bytes); }

bool IsCabSignature(const uint8_t* p) {
  return std::memcmp(p, "MSCF", 4) == 0 || std::memcmp(p, "HFID", 4) == 0 ||
         std::memcmp(p, "HFCN", 4) == 0 || std::memcmp(p, "HFJP", 4) == 0;
}

}  // namespace

bool ExtractFirstFile(const uint8_t* data, uint32_t length, CEbookBuffer& out) {
  if (!data || length < 4 || !IsCabSignature(data)) return false;
  // libmspack knows only "MSCF": give it a copy with the signature rewritten.
  std::vector<uint8_t> copy;
  const uint8_t* block = data;
  if (std::memcmp(data, "MSCF", 4) != 0) {
    copy.assign(data, data + length);
    std::memcpy(copy.data(), "MSCF", 4);
    block = copy.data();
  }

  auto* context = new ArchiveContext;
  context->system = mspack_system{MemOpen, MemClose, MemRead, MemWrite, MemSeek, MemTell,
                                  MemMessage, MemAlloc, MemFree, MemCopy, nullptr};
  context->input = MemoryStream{const_cast<uint8_t*>(block), length, 0};
  bool ok = false;
  mscab_decompressor* decompressor = mspack_create_cab_decompressor(&context->system);
  mscabd_cabinet* cabinet = decompressor ? decompressor->open(decompressor, context->name) : nullptr;
  mscabd_file* first = nullptr;
  if (cabinet) {
    uint64_t count = 0;
    for (mscabd_cabinet* c = cabinet; c; c = c->next)
      for (mscabd_file* f = c->files; f; f = f->next) {
        if (!first) first = f;
        ++count;
      }
    if (count && first->length <= kMaxExtractedLength) {
      out.Resize(first->length);
      context->output = MemoryStream{out.GetData(), first->length, 0};
      ok = decompressor->extract(decompressor, first, context->name) == MSPACK_ERR_OK;
    }
    decompressor->close(decompressor, cabinet);
  }
  if (decompressor) mspack_destroy_cab_decompressor(decompressor);
  delete context;
  return ok;
}
