// Kept apart: only a host that ticked would call into the engine's timers.
#include "engine/command/zkcommand.h"
#include "renderer/host/MyBase.h"

void MyBase::baseTimerCallback() {
  cmd_timer_tick();
}
