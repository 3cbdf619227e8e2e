// A face over a closed wire that lies in no plane: a surface filled through
// the wire's edges, bounded by them.
#include <BRepCheck_Analyzer.hxx>
#include <BRepOffsetAPI_MakeFilling.hxx>
#include <GeomAbs_Shape.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>

// Null when OCCT cannot fill the wire or the face it makes is not valid.
TopoDS_Face filling_face(const TopoDS_Wire& wire) {
  BRepOffsetAPI_MakeFilling fill;
  int edges = 0;
  for (TopExp_Explorer x(wire, TopAbs_EDGE); x.More(); x.Next(), ++edges)
    fill.Add(TopoDS::Edge(x.Current()), GeomAbs_C0);
  if (edges == 0) return TopoDS_Face();
  fill.Build();
  if (!fill.IsDone()) return TopoDS_Face();
  TopoDS_Shape shape = fill.Shape();
  if (shape.ShapeType() != TopAbs_FACE || !BRepCheck_Analyzer(shape).IsValid()) return TopoDS_Face();
  return TopoDS::Face(shape);
}
