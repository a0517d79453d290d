// Media (animated) objects of the document's media list: started, stopped,
// paused, resumed, ended and reset, with the host told through its media
// callback (code 0 play, 1 stop, 7 ended).
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

// MediaNode::timer holds this while no timer is set. Zero is not the empty value: stop_timer would
// take a field left at 0 as timer 0 and stop that one.
constexpr uint16_t kNoTimer = 0xFFFF;
// The viewer's callback slot that plays and stops the host's media.
constexpr uint32_t kMediaSlot = 5;
constexpr intptr_t kHostPlay = 0, kHostStop = 1, kHostEnded = 7;

MediaNode* media_at(DocumentRecord* d, uint32_t i) {
  return static_cast<MediaNode*>(d->media_list.items[i]);
}

// With no viewer, or an empty callback slot, this answers ZK_OK, so frames run without a host. The
// node is read just for kHostPlay; doc_media_host_stop passes null with the other codes, so a new
// read of m must stay behind that test.
int tell_host(ZkEngineContext* ctx, intptr_t code, const MediaNode* m) {
  ViewerRecord* v = ctx->globals->viewer;
  if (!v || !v->host_callbacks[kMediaSlot]) return ZK_OK;
  auto cb = reinterpret_cast<HostCallbackFn>(v->host_callbacks[kMediaSlot]);
  uint16_t* name = nullptr;
  if (code == kHostPlay && m->name.length > 0) {
    uint32_t units = 0;
    // The host gets a UTF-16 copy of the UTF-8 name. It is freed as soon as the callback returns,
    // so the host must not keep the pointer.
    name = eng_bytes_dup_utf16(ctx, m->name.data, static_cast<uint32_t>(m->name.length), ENC_UTF8, &units);
    if (!name) return ZK_ERR_GENERAL;
  }
  int32_t r = cmd_call_host_callback(ctx, cb, v->document ? v->document->user_value : nullptr, code, 0,
                                     reinterpret_cast<intptr_t>(name));
  if (name) eng_pool_free(&ctx->globals->pool, name);
  return r == 0 ? ZK_OK : ZK_ERR_GENERAL;
}

void stop_timer(ZkEngineContext* ctx, MediaNode* m) {
  if (m->timer != kNoTimer) cmd_timer_stop_in(ctx, m->timer);
  m->timer = kNoTimer;
}

// A missing frame and a delay of 0 or less both give 1 ms. This keeps the value positive for the
// callers' cast to uint32_t, where -5 would turn into 4294967291.
int32_t frame_delay(const MediaNode* m, int32_t frame) {
  auto* f = static_cast<const MediaFrame*>(doc_list_get(&m->frames, frame));
  return f && f->delay_ms > 0 ? f->delay_ms : 1;
}

// Shows the next frame; past the last the object has ended.
int32_t media_tick(void* argument) {
  auto* m = static_cast<MediaNode*>(argument);
  ZkEngineContext* ctx = m ? m->context : nullptr;
  if (!m || !ctx) return ZK_ERR_GENERAL;
  // The old id is dropped before the state test, so no way out of the tick leaves it for
  // stop_timer or a pause to act on.
  m->timer = kNoTimer;
  if (m->state != 2) return ZK_OK;
  // With three frames the ticks take frame from 0 to 1 to 2; the next one finds 2 + 1 >= 3 and
  // ends the object, so the last frame keeps its full delay. The host is not told here, and
  // playing stays as it was.
  if (m->frame + 1 >= static_cast<int32_t>(m->frames.count)) {
    m->state = 4;
    return ZK_OK;
  }
  ++m->frame;
  m->timer = cmd_timer_start_in(ctx, static_cast<uint32_t>(frame_delay(m, m->frame)), 1, m, media_tick);
  return ZK_OK;
}

bool media_args(ZkEngineContext* ctx, const MediaNode* m) {
  return ctx && ctx->globals && m && m->object.base.kind == NODE_MEDIA;
}

}  // namespace

int doc_media_add_frame(ZkEngineContext* ctx, MediaNode* media, int32_t delay_ms) {
  if (!media_args(ctx, media)) return ZK_ERR_GENERAL;
  auto* f = static_cast<MediaFrame*>(eng_record_alloc(ctx, sizeof(MediaFrame)));
  if (!f) return ZK_ERR_NO_MEMORY;
  f->delay_ms = delay_ms;
  if (eng_array_append(ctx, &media->frames, f) != ZK_OK) {
    eng_pool_free(&ctx->globals->pool, f);
    return ZK_ERR_GENERAL;
  }
  return ZK_OK;
}

int doc_media_start(ZkEngineContext* ctx, MediaNode* media) {
  if (!media_args(ctx, media)) return ZK_ERR_GENERAL;
  DocumentRecord* d = eng_current_document(ctx);
  if (!d) return ZK_ERR_GENERAL;
  // A restart stops the earlier timer first, or two timers would step the same node.
  stop_timer(ctx, media);
  if (d->doc_mode == 2) return ZK_OK;
  if (media->name.length > 0 && ctx->globals->viewer && ctx->globals->viewer->host_callbacks[kMediaSlot]) {
    // Whatever else the host plays is ended before it is asked to play this object.
    // doc_media_end_playing walks the whole list, so it also ends running objects without a name,
    // and this one if it is listed and running; state must therefore be set to 2 after this loop.
    for (uint32_t i = 0; i < d->media_list.count; ++i)
      if (media_at(d, i) != media && media_at(d, i)->playing) doc_media_end_playing(ctx);
    if (tell_host(ctx, kHostPlay, media) != ZK_OK) return ZK_ERR_GENERAL;
    media->playing = 1;
  }
  media->frame = 0;
  if (media->frames.count) {
    // The first frame is drawn while the flags mark the redraw as the media's.
    d->doc_flags |= 0x2008;
    d->doc_flags &= ~0x2008u;
    // media_tick receives just the node and takes the engine from here, so this has to be set
    // before the timer starts.
    media->context = ctx;
    media->timer =
        cmd_timer_start_in(ctx, static_cast<uint32_t>(frame_delay(media, 0)), 1, media, media_tick);
  }
  // An object without frames reaches state 2 with no timer, so no tick ends it; that takes a stop
  // or doc_media_end_playing.
  media->state = 2;
  return ZK_OK;
}

int doc_media_stop(ZkEngineContext* ctx, MediaNode* media) {
  if (!media_args(ctx, media)) return ZK_ERR_GENERAL;
  stop_timer(ctx, media);
  // playing decides whether the host hears of the stop, so it is read before it is cleared. The
  // node goes to state 1 even when the host reports a failure.
  int r = media->playing ? tell_host(ctx, kHostStop, media) : ZK_OK;
  media->playing = 0;
  media->state = 1;
  media->frame = 0;
  return r;
}

int doc_media_end_playing(ZkEngineContext* ctx) {
  DocumentRecord* d = eng_current_document(ctx);
  if (!d) return ZK_ERR_GENERAL;
  int r = ZK_OK;
  for (uint32_t i = 0; i < d->media_list.count; ++i) {
    MediaNode* m = media_at(d, i);
    // Paused objects are passed over unless they are marked as playing. Unlike a stop, ending
    // keeps the frame index and gives state 4.
    if (!m->playing && m->state != 2) continue;
    stop_timer(ctx, m);
    if (m->playing && tell_host(ctx, kHostEnded, m) != ZK_OK) r = ZK_ERR_GENERAL;
    m->playing = 0;
    m->state = 4;
  }
  return r;
}

int doc_media_pause(ZkEngineContext* ctx, MediaNode* media) {
  if (!media_args(ctx, media) || media->state != 2) return ZK_ERR_GENERAL;
  // The node keeps the timer's id while paused, so that doc_media_resume can pass it on.
  if (media->timer != kNoTimer) cmd_timer_pause_in(ctx, media->timer);
  media->state = 3;
  return ZK_OK;
}

int doc_media_resume(ZkEngineContext* ctx, MediaNode* media) {
  if (!media_args(ctx, media) || media->state != 3) return ZK_ERR_GENERAL;
  if (media->timer != kNoTimer) cmd_timer_resume_in(ctx, media->timer);
  media->state = 2;
  return ZK_OK;
}

int doc_media_reset_ended(ZkEngineContext* ctx, MediaNode* media) {
  if (!media_args(ctx, media) || media->state != 4) return ZK_ERR_GENERAL;
  media->state = 1;
  media->frame = 0;
  return ZK_OK;
}

int doc_media_stop_all(ZkEngineContext* ctx) {
  DocumentRecord* d = eng_current_document(ctx);
  if (!d) return ZK_ERR_GENERAL;
  int r = ZK_OK;
  for (uint32_t i = 0; i < d->media_list.count; ++i)
    if (doc_media_stop(ctx, media_at(d, i)) != ZK_OK) r = ZK_ERR_GENERAL;
  return r;
}

namespace {

// Marks (or clears) every media object on the shown lines; the last marked
// one with a name in out_last.
void mark_seen(const ZkPtrArray* lines, int32_t mark, MediaNode** out_last) {
  for (uint32_t l = 0; lines && lines->items && l < lines->count; ++l) {
    auto* line = static_cast<LineRecord*>(lines->items[l]);
    if (!line) continue;
    const ZkPtrArray& nodes = line->runs.items;
    for (uint32_t i = 0; nodes.items && i < nodes.count; ++i) {
      auto* n = static_cast<ContentNode*>(nodes.items[i]);
      if (!n || n->kind != NODE_MEDIA) continue;
      // The cast holds because ContentNode is the first member of ObjectNode, and that the first
      // of MediaNode; neither may be moved.
      auto* m = reinterpret_cast<MediaNode*>(n);
      m->seen = mark;
      if (out_last && m->name.length > 0) *out_last = m;
    }
  }
}

void clear_marks(DocumentRecord* d) {
  for (uint32_t i = 0; i < d->media_list.count; ++i) media_at(d, i)->seen = 0;
}

}  // namespace

int doc_media_stop_unseen(ZkEngineContext* ctx, const ZkPtrArray* lines) {
  DocumentRecord* d = eng_current_document(ctx);
  if (!d) return ZK_ERR_GENERAL;
  // A partial redraw may have left marks on objects of another page.
  clear_marks(d);
  mark_seen(lines, 1, nullptr);
  int r = ZK_OK;
  for (uint32_t i = 0; i < d->media_list.count; ++i) {
    MediaNode* m = media_at(d, i);
    if (!m->seen && m->state != 1 && doc_media_stop(ctx, m) != ZK_OK) r = ZK_ERR_GENERAL;
  }
  mark_seen(lines, 0, nullptr);
  return r;
}

// Works from the marks it finds, where doc_media_stop_unseen makes its own from the lines. The
// marks must be set before the call and are cleared at the end, so a second call without new marks
// stops every listed object not yet in state 1.
int doc_media_stop_undrawn(ZkEngineContext* ctx) {
  DocumentRecord* d = eng_current_document(ctx);
  if (!d) return ZK_ERR_GENERAL;
  int r = ZK_OK;
  for (uint32_t i = 0; i < d->media_list.count; ++i) {
    MediaNode* m = media_at(d, i);
    if (!m->seen && m->state != 1 && doc_media_stop(ctx, m) != ZK_OK) r = ZK_ERR_GENERAL;
  }
  clear_marks(d);
  return r;
}

int doc_media_list_add(ZkEngineContext* ctx, MediaNode* media) {
  DocumentRecord* d = eng_current_document(ctx);
  if (!d || !media_args(ctx, media)) return ZK_ERR_GENERAL;
  for (uint32_t i = 0; i < d->media_list.count; ++i)
    if (media_at(d, i) == media) return ZK_OK;
  // Made with the first object started; the document's teardown frees it.
  if (d->media_list.step == 0 && eng_ptrarray_init(ctx, &d->media_list, 0, 4) != ZK_OK) return ZK_ERR_GENERAL;
  return eng_array_append(ctx, &d->media_list, media) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

int doc_media_restart_last_seen(ZkEngineContext* ctx, const ZkPtrArray* lines) {
  if (!eng_current_document(ctx)) return ZK_ERR_GENERAL;
  MediaNode* last = nullptr;
  mark_seen(lines, 1, &last);
  // The marks are a by-product of looking for the last named object. Left set, they would make
  // doc_media_stop_undrawn pass these objects over.
  mark_seen(lines, 0, nullptr);
  return last ? doc_media_start(ctx, last) : ZK_OK;
}

int doc_media_host_stop(ZkEngineContext* ctx) {
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  int r = tell_host(ctx, kHostStop, nullptr);
  // The ended code is sent even if the stop failed, and either failure is answered. No node is
  // touched.
  if (tell_host(ctx, kHostEnded, nullptr) != ZK_OK) r = ZK_ERR_GENERAL;
  return r;
}
