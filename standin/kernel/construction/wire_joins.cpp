// Wire bodies combined: their edges joined into connected wires, as the
// edges of one wire are, so that edges meeting end to end form one chain
// (closed when it comes round).
#include <BRep_Builder.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shape.hxx>

// A shape of edges only (no faces) becomes a compound of the wires its edges
// form, the edges themselves kept; anything else stays as it is.
void join_wire_edges(TopoDS_Shape& result) {
  if (result.IsNull() || TopExp_Explorer(result, TopAbs_FACE).More()) return;
  Handle(TopTools_HSequenceOfShape) edges = new TopTools_HSequenceOfShape;
  for (TopExp_Explorer x(result, TopAbs_EDGE); x.More(); x.Next()) edges->Append(x.Current());
  if (edges->IsEmpty()) return;
  Handle(TopTools_HSequenceOfShape) wires;
  ShapeAnalysis_FreeBounds::ConnectEdgesToWires(edges, 0.0, Standard_True, wires);
  BRep_Builder b;
  TopoDS_Compound joined;
  b.MakeCompound(joined);
  for (int i = 1; i <= wires->Length(); ++i) b.Add(joined, wires->Value(i));
  // Solitary vertices of the operands stay.
  for (TopExp_Explorer x(result, TopAbs_VERTEX, TopAbs_EDGE); x.More(); x.Next()) b.Add(joined, x.Current());
  result = joined;
}
