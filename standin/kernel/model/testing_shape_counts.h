// Test interface: the counts of a body's shape as OCCT maps it
// (TopExp::MapShapes), to compare walks of the body's graph with.
#pragma once

class BODY;

namespace standin::kernel::test {

struct shape_counts {
  int solids = 0, shells = 0, faces = 0, wires = 0, edges = 0, vertices = 0;
};
shape_counts map_shape_counts(const BODY* body);

}  // namespace standin::kernel::test
