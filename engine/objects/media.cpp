// Media records and the MIME types of their type codes.
#include "engine/base/zkbase.h"
#include "engine/objects/zkobjects.h"

namespace {

// Sound and video codes are numbered separately; gaps are unknown codes.
constexpr const char* kVideoMime[] = {nullptr, "video/3gpp2", "video/3gpp", "video/mp4",
                                      "application/x-shockwave-flash", "video/x-ms-wmv"};
// The gap at code 3 keeps code 4 at its own index; removing it would shift the type after it.
constexpr const char* kAudioMime[] = {nullptr, "audio/mp3", "audio/3gpp2", nullptr, "audio/mp4"};

// N is taken from the table itself, so the range check follows its length. An unknown code leaves
// *out null.
template <size_t N>
int mime_of(const MediaRecord* record, const char** out, const char* const (&table)[N]) {
  if (!record || !out) return ZK_ERR_ARGUMENT;
  *out = nullptr;
  if (record->type >= N || !table[record->type]) return ZK_ERR_GENERAL;
  *out = table[record->type];
  return ZK_OK;
}

}  // namespace

// Drops the source pointer without freeing it, so it suits a fresh record.
int obj_media_init(MediaRecord* record) {
  if (!record) return ZK_ERR_GENERAL;
  record->source = nullptr;
  record->type = 0;
  record->reserved = 0;
  return ZK_OK;
}

// Nulls the source after freeing it, which makes a second call harmless. A context is needed only
// while there is a source.
int obj_media_release(ZkEngineContext* ctx, MediaRecord* record) {
  if (!record) return ZK_ERR_GENERAL;
  if (record->source) {
    if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
    eng_pool_free(&ctx->globals->pool, record->source);
    record->source = nullptr;
  }
  return ZK_OK;
}

// The result points to a constant string that the caller must not free.
int obj_media_video_mime(ZkEngineContext*, const MediaRecord* record, const char** out) {
  return mime_of(record, out, kVideoMime);
}

int obj_media_audio_mime(ZkEngineContext*, const MediaRecord* record, const char** out) {
  return mime_of(record, out, kAudioMime);
}
