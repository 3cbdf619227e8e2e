// Copies of result buffers and chains on the database library's heap
// (released with ovutRelRb).
#pragma once

#include "host/ovdbresbuf.h"

namespace standin::host::db {

// A group code with a value kind the format knows.
bool validResBufType(int restype);
// A copy of one buffer (its next link null); null when memory is out.
ovresbuf* copyResBuf(const ovresbuf& item);
// A copy of a whole chain; null and ok false when a buffer is invalid (see
// validResBufType) or memory is out; null and ok true for an empty chain.
ovresbuf* copyChain(const ovresbuf* head, bool& ok);

}  // namespace standin::host::db
