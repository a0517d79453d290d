// The host object's life: made when the engine creates a content object,
// released when it closes it.
#include <new>

#include "engine/zkengine.h"
#include "engine/zkhost.h"
#include "renderer/host/MyBase.h"

int32_t xsw_host_context_start(EngineContextInit* init) {
  if (!init) return 0;
  MyBase* host = new (std::nothrow) MyBase;
  if (!host) return -255;
  init->host_object = host;
  return 0;
}

int32_t xsw_host_context_stop(EngineContextInit* init) {
  if (!init) return 0;
  delete static_cast<MyBase*>(init->host_object);
  init->host_object = nullptr;
  return 0;
}
