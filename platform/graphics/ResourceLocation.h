#pragma once

#include <QString>

namespace platform {

// The directory holding the application's resources (fonts/aliases.txt and
// the like): $ZK_RESOURCES_DIR when set, else the source tree's resources/
// folder. The bundle service takes this over once it exists.
QString resourcesDirectory();

}  // namespace platform
