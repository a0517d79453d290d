#include "platform/ui/LayoutSolver.h"

#include "platform/ui/View.h"

namespace platform {

// Placeholder until the solver lands: frames stay as set.
void solveSubviewConstraints(View&) {}

}  // namespace platform
