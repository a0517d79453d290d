// Fakes of the composition layer's resource services: they count calls and
// answer what the test sets.
#pragma once

namespace zktest {

extern int resource_releases;
extern int mig_frees;
extern int release_result;  // what lay_resource_release answers

}  // namespace zktest
