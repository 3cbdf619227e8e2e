// The free wire of a shape (one outside its faces) that holds an edge.
#pragma once

#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Wire.hxx>

// Null when no such wire holds the edge.
inline TopoDS_Wire free_wire_holding(const TopoDS_Shape& shape, const TopoDS_Edge& edge) {
  for (TopExp_Explorer x(shape, TopAbs_WIRE, TopAbs_FACE); x.More(); x.Next())
    for (TopExp_Explorer e(x.Current(), TopAbs_EDGE); e.More(); e.Next())
      if (e.Current().IsSame(edge)) return TopoDS::Wire(x.Current());
  return TopoDS_Wire();
}

// A wire of one closed edge as two halves (OCCT's planar offset cannot take
// the edge whole); any other wire as it is.
TopoDS_Wire halved_closed_edge(const TopoDS_Wire& wire);
