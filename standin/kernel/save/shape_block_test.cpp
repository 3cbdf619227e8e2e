// Geometry blocks are the bytes OCCT's own writers give for the same shape,
// triangulations included, and read back to the shape OCCT's own readers give.
#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BinTools.hxx>
#include <Poly_Triangulation.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <sstream>
#include <string>

#include "standin/kernel/save/shape_block.h"

namespace {

// A box whose first face carries a triangulation of one triangle.
TopoDS_Shape meshed_box() {
  TopoDS_Shape box = BRepPrimAPI_MakeBox(2, 3, 4).Shape();
  TColgp_Array1OfPnt nodes(1, 3);
  nodes(1) = gp_Pnt(0, 0, 0), nodes(2) = gp_Pnt(0, 3, 0), nodes(3) = gp_Pnt(0, 0, 4);
  Poly_Array1OfTriangle triangles(1, 1);
  triangles(1) = Poly_Triangle(1, 2, 3);
  Handle(Poly_Triangulation) mesh = new Poly_Triangulation(nodes, triangles);
  TopExp_Explorer face(box, TopAbs_FACE);
  BRep_Builder().UpdateFace(TopoDS::Face(face.Current()), mesh);
  return box;
}

TopoDS_Shape occt_read(const std::string& block, bool binary) {
  std::istringstream s(block);
  TopoDS_Shape shape;
  if (binary) {
    BinTools::Read(shape, s);
  } else {
    BRep_Builder b;
    BRepTools::Read(shape, s, b);
  }
  return shape;
}

std::string occt_block(const TopoDS_Shape& shape, bool binary) {
  std::ostringstream s;
  if (binary)
    BinTools::Write(shape, s);
  else
    BRepTools::Write(shape, s);
  return s.str();
}

TEST(ShapeBlocks, AreWhatOcctWritesAndReadsForTheSameShape) {
  const TopoDS_Shape shape = meshed_box();
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    const std::string block = write_shape_block(shape, binary);
    EXPECT_EQ(block, occt_block(shape, binary));
    const TopoDS_Shape back = read_shape_block(std::string(block), binary);
    ASSERT_FALSE(back.IsNull());
    EXPECT_EQ(occt_block(back, binary), occt_block(occt_read(block, binary), binary));
  }
}

}  // namespace
