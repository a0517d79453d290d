/*
 * Holds the shared navigation script; resetting restores its defaults but leaves
 * page_fixture_active unchanged.
 */
#include "tests/engine/support/NavigationFakes.h"

#include "engine/command/zkcommand.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

namespace zktest {

NavigationFakes navigation;
bool page_fixture_active = false;
void reset_navigation_fakes() {
  navigation = NavigationFakes{};
}

}  // namespace zktest
