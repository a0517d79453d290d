// Element records made outside the parser.
#include "engine/base/zkbase.h"
#include "engine/zkengine.h"

ZkElement* eng_element_new(ZkEngineContext* ctx, ZkElement* parent) {
  if (!ctx || !ctx->globals) return nullptr;
  auto* e = static_cast<ZkElement*>(eng_pool_calloc(&ctx->globals->pool, 1, sizeof(ZkElement)));
  if (!e) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return nullptr;
  }
  e->parent = parent;
  return e;
}

int eng_element_set_name(ZkElement* element, const char* name) {
  if (!element) return ZK_ERR_GENERAL;
  element->name = name;
  return ZK_OK;
}

int eng_element_set_attrs(ZkElement* element, const char* const* attributes) {
  if (!element) return ZK_ERR_GENERAL;
  element->attributes = attributes;
  return ZK_OK;
}

int eng_element_set_user_data(ZkElement* element, void* data) {
  if (!element) return ZK_ERR_GENERAL;
  element->user_data = data;
  return ZK_OK;
}

int eng_element_free(ZkEngineContext* ctx, ZkElement* element) {
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  eng_pool_free(&ctx->globals->pool, element);
  return ZK_OK;
}
