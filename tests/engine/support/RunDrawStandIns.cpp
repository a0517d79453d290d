// Stand-ins for the run-type handlers the engine does not draw yet.
#include "tests/engine/support/RunDrawStandIns.h"

ZK_RUN_STAND_IN(obj_draw_gaiji_run)
ZK_RUN_STAND_IN(obj_draw_group_run)
ZK_RUN_STAND_IN(obj_draw_ruby_group)
