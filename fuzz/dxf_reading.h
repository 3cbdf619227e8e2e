// Reading DXF text the way a drawing's objects read it: an object made by
// its DXF name reads its groups through the text filer, and what it read is
// written out again.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vector>

class OvDbObject;
class OvDbDxfFiler;
class OvRxClass;

namespace fuzz {

// The classes of the drawing objects the DXF and DWG targets read, in a
// fixed order.
const std::vector<OvRxClass*>& entityClasses();

// The text read by the objects it names (at most a bound of them).
void readDxfObjects(const uint8_t* data, size_t size);

// An object that read its groups without a failure writes them out.
void writeBack(OvDbObject& object);

}  // namespace fuzz
