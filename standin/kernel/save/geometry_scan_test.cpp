// The walk over a block's geometry accepts every record OCCT's writers make,
// in each version of both forms, and stops nests of bases at its limit.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BinTools.hxx>
#include <GC_MakeArcOfHyperbola.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_Hyperbola.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_OffsetCurve.hxx>
#include <Geom2d_Parabola.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Hyperbola.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetCurve.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Parabola.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Poly_Polygon3D.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <cstring>
#include <sstream>
#include <string>

#include "kernel/outcome.h"
#include "standin/kernel/save/geometry_scan.h"
#include "standin/kernel/save/save_stream.h"
#include "standin/kernel/save/shape_block.h"

namespace {

// Builds a shape with many kinds of curves, surfaces and meshes, writes it in each text and binary
// format version OCCT offers, and checks that scan_geometry lets the blocks through. The same test
// then compares the save code's reader with OCCT's own on one shape. A second test writes blocks
// of nested trimmed curves by hand, on both sides of kMaxGeometryNesting. The acceptance and limit
// checks go through refused, which turns the walk's exception into a bool. The periodic spline
// made first serves as an edge's curve and, trimmed, as the basis of an extruded surface.
Handle(Geom_BSplineCurve) rational_periodic_curve() {
  TColgp_Array1OfPnt poles(1, 4);
  for (int i = 1; i <= 4; ++i) poles(i) = gp_Pnt(std::cos(i * 1.5), std::sin(i * 1.5), 0.1 * i);
  TColStd_Array1OfReal weights(1, 4), knots(1, 5);
  TColStd_Array1OfInteger mults(1, 5);
  for (int i = 1; i <= 4; ++i) weights(i) = 1 + 0.25 * i;
  for (int i = 1; i <= 5; ++i) knots(i) = i, mults(i) = 1;
  return new Geom_BSplineCurve(poles, weights, knots, mults, 2, Standard_True);
}

// A compound of edges on every kind of curve, each with a curve of every 2D
// kind on a plane, and faces on every kind of surface, the first carrying a
// triangulation with UV nodes and normals that an edge's polygon lies on,
// one edge a 3D polygon, and one face moved.
TopoDS_Shape every_record_kind() {
  // Copies of a TopoDS shape share the data underneath, so what is put on a face or edge later
  // also shows in the compound that already holds it. The mesh and polygon steps near the end
  // depend on this.
  BRep_Builder b;
  TopoDS_Compound c;
  b.MakeCompound(c);
  const gp_Ax2 ax(gp_Pnt(1, 2, 3), gp_Dir(0, 0, 1));
  TColgp_Array1OfPnt bez(1, 3);
  bez(1) = gp_Pnt(0, 0, 0), bez(2) = gp_Pnt(1, 2, 0), bez(3) = gp_Pnt(2, 0, 1);
  TColStd_Array1OfReal bez_w(1, 3);
  // One weight has to differ: OCCT takes equal weights as none at all, and the curve would no
  // longer be rational.
  bez_w.Init(1), bez_w(2) = 2;
  Handle(Geom_Curve) curves[] = {
      new Geom_Line(gp_Pnt(0, 0, 0), gp_Dir(1, 1, 0)),
      new Geom_Circle(ax, 2),
      new Geom_Ellipse(ax, 3, 1),
      new Geom_Parabola(ax, 0.5),
      new Geom_Hyperbola(ax, 3, 1),
      new Geom_BezierCurve(bez, bez_w),
      rational_periodic_curve(),
      new Geom_TrimmedCurve(new Geom_Circle(ax, 1), 0.5, 2),
      new Geom_OffsetCurve(new Geom_BezierCurve(bez), 0.1, gp_Dir(0, 0, 1)),
  };
  const gp_Ax22d ax2(gp_Pnt2d(0.5, 0.5), gp_Dir2d(1, 0));
  TColgp_Array1OfPnt2d bez2(1, 3);
  bez2(1) = gp_Pnt2d(0, 0), bez2(2) = gp_Pnt2d(1, 1), bez2(3) = gp_Pnt2d(2, 0);
  TColStd_Array1OfReal knots(1, 2);
  TColStd_Array1OfInteger mults(1, 2);
  // Degree 2 with multiplicity 3 at both ends calls for 3 + 3 - 2 - 1 = 3 poles, the number bez2
  // holds; OCCT's constructor throws when the counts disagree.
  knots(1) = 0, knots(2) = 1, mults.Init(3);
  Handle(Geom2d_Curve) curves2d[] = {
      new Geom2d_Line(gp_Pnt2d(0, 0), gp_Dir2d(1, 1)),
      new Geom2d_Circle(ax2, 2),
      new Geom2d_Ellipse(ax2, 3, 1),
      new Geom2d_Parabola(ax2, 0.5),
      new Geom2d_Hyperbola(ax2, 3, 1),
      new Geom2d_BezierCurve(bez2, bez_w),
      new Geom2d_BSplineCurve(bez2, bez_w, knots, mults, 2),
      new Geom2d_TrimmedCurve(new Geom2d_Circle(ax2, 1), 0.5, 2),
      new Geom2d_OffsetCurve(new Geom2d_BezierCurve(bez2), 0.1),
  };
  Handle(Geom_Plane) plane = new Geom_Plane(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
  for (const Handle(Geom_Curve)& curve : curves) {
    // The range 0 to 1 lies below the periodic spline's knots, 1 to 5, but still works there: the
    // curve repeats every 4, so it is the same stretch as 4 to 5.
    TopoDS_Edge e = BRepBuilderAPI_MakeEdge(curve, 0, 1).Edge();
    for (const Handle(Geom2d_Curve)& on : curves2d) b.UpdateEdge(e, on, plane, TopLoc_Location(), 1e-7);
    b.Add(c, e);
  }
  TColgp_Array2OfPnt grid(1, 3, 1, 2);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) grid(i, j) = gp_Pnt(i, j, i * j * 0.1);
  TColStd_Array1OfReal uk(1, 2), vk(1, 2);
  TColStd_Array1OfInteger um(1, 2), vm(1, 2);
  // The multiplicities must fit the 3 by 2 grid: 3 + 3 - 2 - 1 = 3 poles along u at degree 2, and
  // 2 + 2 - 1 - 1 = 2 along v at degree 1.
  uk(1) = vk(1) = 0, uk(2) = vk(2) = 1, um.Init(3), vm.Init(2);
  TColStd_Array2OfReal grid_w(1, 3, 1, 2);
  grid_w.Init(1), grid_w(2, 1) = 3;
  Handle(Geom_Surface) surfaces[] = {
      plane,
      new Geom_CylindricalSurface(gp_Ax3(ax), 2),
      new Geom_ConicalSurface(gp_Ax3(ax), 0.3, 2),
      new Geom_SphericalSurface(gp_Ax3(ax), 2),
      new Geom_ToroidalSurface(gp_Ax3(ax), 3, 1),
      new Geom_SurfaceOfLinearExtrusion(new Geom_TrimmedCurve(rational_periodic_curve(), 1, 3), gp_Dir(0, 0, 1)),
      new Geom_SurfaceOfRevolution(new Geom_Line(gp_Pnt(2, 0, 0), gp_Dir(0, 0.2, 1)), gp::OZ()),
      new Geom_BezierSurface(grid, grid_w),
      new Geom_BSplineSurface(grid, grid_w, uk, vk, um, vm, 2, 1),
      new Geom_RectangularTrimmedSurface(new Geom_CylindricalSurface(gp_Ax3(ax), 1), 0., 1., 0., 1.),
      new Geom_OffsetSurface(new Geom_SphericalSurface(gp_Ax3(ax), 2), 0.5),
  };
  TopoDS_Face first;
  for (const Handle(Geom_Surface)& surface : surfaces) {
    TopoDS_Face f = BRepBuilderAPI_MakeFace(surface, 0, 0.5, 0, 0.5, 1e-7).Face();
    // The plane heads the list, so the planar face is the one that takes the mesh below and is
    // added again moved.
    if (first.IsNull()) first = f;
    b.Add(c, f);
  }
  // Both flags must be set here, or the mesh has no arrays for SetUVNode and SetNormal to fill.
  Handle(Poly_Triangulation) mesh = new Poly_Triangulation(3, 1, Standard_True, Standard_True);
  for (int i = 1; i <= 3; ++i) {
    // The comparisons become 0 or 1, which puts nodes 1, 2 and 3 at (0, 0, 0), (1, 0, 0) and (0,
    // 1, 0).
    mesh->SetNode(i, gp_Pnt(i == 2, i == 3, 0));
    mesh->SetUVNode(i, gp_Pnt2d(i == 2, i == 3));
    mesh->SetNormal(i, gp_Dir(0, 0, 1));
  }
  mesh->SetTriangle(1, Poly_Triangle(1, 2, 3));
  b.UpdateFace(first, mesh);
  TColStd_Array1OfInteger nodes(1, 2);
  TColStd_Array1OfReal params(1, 2);
  nodes(1) = 1, nodes(2) = 2, params(1) = 0, params(2) = 0.5;
  TopoDS_Edge on_mesh = TopoDS::Edge(TopExp_Explorer(first, TopAbs_EDGE).Current());
  // The polygon holds only node numbers, 1 and 2, so it means nothing without the mesh they index;
  // that must be the one the face carries.
  b.UpdateEdge(on_mesh, new Poly_PolygonOnTriangulation(nodes, params), mesh);
  TColgp_Array1OfPnt points(1, 2);
  points(1) = gp_Pnt(0, 0, 0), points(2) = gp_Pnt(1, 1, 0);
  b.UpdateEdge(TopoDS::Edge(TopExp_Explorer(c, TopAbs_EDGE).Current()), new Poly_Polygon3D(points, params));
  gp_Trsf move;
  move.SetRotation(gp::OZ(), 0.3);
  // This rotation is the only location set on the shape; without it the walk would meet no
  // location records.
  b.Add(c, first.Moved(TopLoc_Location(move)));
  return c;
}

bool refused(const std::string& block, bool binary) {
  try {
    scan_geometry(block, binary);
    return false;
  } catch (const acis_exception& e) {
    // A wrong error number is reported here without ending the test, and the block still counts as
    // refused. An exception of another type is not caught and fails the calling test.
    EXPECT_EQ(e.error_number(), get_kernel_savres_errmod().message_code(5));
    return true;
  }
}

TEST(GeometryScan, AcceptsEveryRecordTheWritersMakeInEachVersion) {
  const TopoDS_Shape shape = every_record_kind();
  // The enumerators cannot be incremented, so the loop counts in int and casts back. Both bounds
  // are themselves versions, hence the <=.
  for (int version = TopTools_FormatVersion_LOWER; version <= TopTools_FormatVersion_UPPER; ++version) {
    std::ostringstream s;
    BRepTools::Write(shape, s, Standard_True, Standard_True, static_cast<TopTools_FormatVersion>(version));
    EXPECT_FALSE(refused(s.str(), false)) << "text version " << version;
  }
  for (int version = BinTools_FormatVersion_LOWER; version <= BinTools_FormatVersion_UPPER; ++version) {
    std::ostringstream s;
    BinTools::Write(shape, s, Standard_True, Standard_True, static_cast<BinTools_FormatVersion>(version));
    EXPECT_FALSE(refused(s.str(), true)) << "binary version " << version;
  }
  // The blocks the save stream writes read through the walk to the shape
  // OCCT's own readers give.
  for (bool binary : {false, true}) {
    const std::string block = write_shape_block(shape, binary);
    std::istringstream in(block);
    TopoDS_Shape occt;
    if (binary) {
      BinTools::Read(occt, in);
    } else {
      BRep_Builder b;
      BRepTools::Read(occt, in, b);
    }
    // Stops the test before a null shape from a failed read reaches write_shape_block.
    ASSERT_FALSE(occt.IsNull());
    // Both results are written out again and compared byte for byte, which covers geometry and
    // topology at once without a comparison of shapes.
    EXPECT_TRUE(write_shape_block(read_shape_block(std::string(block), binary), binary) ==
                write_shape_block(occt, binary))
        << (binary ? "binary" : "text");
  }
}

// `depth` trimmed curves each on the next, the last a line, in the Curves
// section of a block that holds nothing else.
std::string nested_curves(int depth, bool binary) {
  // Section names and counts are text in both forms; only the curve records differ. The count
  // stays 1 at any depth, because a basis is written inside the record that rests on it.
  std::string block = binary ? "\nOpen CASCADE Topology V4, (c) Open Cascade\nLocations 0\nCurve2ds 0\nCurves 1\n"
                             : "\nCASCADE Topology V3, (c) Open Cascade\nLocations 0\nCurve2ds 0\nCurves 1\n";
  auto real = [](double v) {
    char bytes[8];
    std::memcpy(bytes, &v, 8);
    // The length is passed because the bytes of 0.0 are all zero, and a string made from the
    // pointer alone would end at the first of them.
    return std::string(bytes, 8);
  };
  // The outermost curve comes first: depth 2 in text gives "8 0 1" twice and then the line. Each
  // level has the same range, so it fits its basis.
  for (int i = 0; i < depth; ++i) block += binary ? "\x08" + real(0) + real(1) : "8 0 1\n";
  // The line ends the nest and does not count towards depth. Its direction is 1 0 0, since a zero
  // vector cannot be made into a direction.
  block += binary ? "\x01" + real(0) + real(0) + real(0) + real(1) + real(0) + real(0) : "1 0 0 0 1 0 0\n";
  block += "Polygon3D 0\nPolygonOnTriangulations 0\nSurfaces 0\nTriangulations 0\n";
  return block;
}

TEST(GeometryScan, RefusesBasesNestedBeyondTheLimit) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    // The limit itself is allowed: 1000 trimmed curves pass and 1001 do not.
    EXPECT_FALSE(refused(nested_curves(kMaxGeometryNesting, binary), binary));
    EXPECT_TRUE(refused(nested_curves(kMaxGeometryNesting + 1, binary), binary));
    // A nest 100 times the limit must end in the same error, not in an exhausted stack.
    EXPECT_TRUE(refused(nested_curves(100000, binary), binary));
  }
}

}  // namespace
