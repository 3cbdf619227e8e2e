// Reading DXF text the way a drawing's objects read it: an object made by
// its DXF name reads its groups through the text filer, and what it read is
// written out again.
#pragma once

#include <cstddef>
#include <cstdint>

class OvDbObject;
class OvDbDxfFiler;

namespace fuzz {

// The text read by the objects it names (at most a bound of them).
void readDxfObjects(const uint8_t* data, size_t size);

// An object that read its groups without a failure writes them out.
void writeBack(OvDbObject& object);

}  // namespace fuzz
