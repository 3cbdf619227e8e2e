// Rounds and chamfers of a body's edges computed by OCCT: the one blend
// computation behind the fix of implicit marks, the blend sheet and the edge
// blend object. Internal to the kernel stand-in (includes OCCT).
#pragma once

#include <BRepTools_History.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Shape.hxx>
#include <vector>

#include "kernel/topology.h"

struct blend_plan {
  struct round {
    EDGE* edge;
    double radius;
  };
  struct chamfer {
    EDGE* edge;
    double left, right;  // left on the face of the edge's forward coedge
  };
  std::vector<round> rounds;
  std::vector<chamfer> chamfers;
  bool empty() const { return rounds.empty() && chamfers.empty(); }
};

// The face of the edge's forward coedge (else of its first coedge), or null.
FACE* forward_face(const EDGE* edge);

struct blend_result {
  TopoDS_Shape shape;
  Handle(BRepTools_History) history;  // from the body's shape
  TopTools_ListOfShape faces;         // the blend faces made
};

// The plan's blends on the body's shape (body coordinates): rounds, then
// chamfers. Polls; an OCCT failure, or an invalid result, raises a geometry
// error. The body is not changed.
blend_result compute_blends(const BODY* body, const blend_plan& plan);
// The result bound to the body in place (undoably); the blended edges go
// and each leaves a deletion bulletin.
void apply_blends(BODY* body, const blend_plan& plan, const blend_result& result);
// A new body of the result, with the body's transform.
BODY* blended_copy(const BODY* body, const blend_result& result);
