// The counts of a body's shape through OCCT's own maps.
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include "standin/kernel/model/body_rep.h"
#include "kernel/topology.h"
#include "standin/kernel/model/testing_shape_counts.h"

namespace standin::kernel::test {

// Counts the distinct sub-shapes of each kind in a body's shape by filling a fresh indexed map per
// kind and taking its extent, so an edge shared by two faces counts once; a null body, or one
// without a rep, gives all zeros.
shape_counts map_shape_counts(const BODY* body) {
  shape_counts c;
  if (!body || !body->rep()) return c;
  const TopoDS_Shape& shape = body->rep()->shape;
  auto count = [&](TopAbs_ShapeEnum kind) {
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, kind, map);
    return map.Extent();
  };
  c.solids = count(TopAbs_SOLID);
  c.shells = count(TopAbs_SHELL);
  c.faces = count(TopAbs_FACE);
  c.wires = count(TopAbs_WIRE);
  c.edges = count(TopAbs_EDGE);
  c.vertices = count(TopAbs_VERTEX);
  return c;
}

}  // namespace standin::kernel::test
