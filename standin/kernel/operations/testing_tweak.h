// Test interface of the kernel stand-in's tweak. Deliverables never include
// this header.
#pragma once

#include <vector>

namespace standin::kernel::test {
// The indices of the entries of the last tweak computed, in entry order.
std::vector<int> last_tweak_indices();
}  // namespace standin::kernel::test
