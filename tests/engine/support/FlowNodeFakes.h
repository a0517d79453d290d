// Fakes of the layers above the BVF layer that its style and box code call:
// the markup model's colour reader and the flow's node register.
#pragma once

#include <vector>

namespace zktest {

// Nodes handed to lay_chain_append, in order; each is also pushed on the
// flow's pending cells, which the flow's release frees.
extern std::vector<void*> registered_nodes;

void reset_flow_node_fakes();

}  // namespace zktest
