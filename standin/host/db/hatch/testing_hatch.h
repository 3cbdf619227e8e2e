// Test interface of the hatch stand-in: the bound on the lines one
// evaluation makes. Deliverables never include this header.
#pragma once

#include <cstddef>

namespace standin::host::test {

// The most lines a hatch evaluation makes before it refuses the pattern as
// too dense (1000000); 0 restores that. Fuzz runs lower it so that each
// input stays quick while the refusal is still reached.
void setHatchLineLimit(size_t limit);

}  // namespace standin::host::test
