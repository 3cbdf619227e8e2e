// Test interface of the kernel heap: the next allocation can be refused, as
// a full heap refuses it (std::bad_alloc). Deliverables never include this.
#pragma once

namespace standin::kernel::test {

// While set, the next kernel allocation fails and clears it.
void refuse_next_allocation(bool on = true);

}  // namespace standin::kernel::test
