// Extension of a sheet body across its free boundary edges: each edge gets a
// new face that continues its face's surface by a distance, joined to the
// sheet along the edge.
#pragma once

#include "kernel/lists.h"
#include "kernel/outcome.h"

class BODY;

namespace QVR_LEGACY {

// How the new surface continues the face's surface across the edge.
enum extension_mode {
  // A continuation of the surface made as a B-spline that meets it with
  // continuous first derivatives.
  EXTEND_C1 = 0,
  // The same with continuous second derivatives.
  EXTEND_C2 = 1,
  // The surface itself: an analytic surface over a wider parameter range, a
  // B-spline continued with the continuity its degree gives (at most 3).
  EXTEND_NATURAL = 2
};

// How the side edges of the new faces run; both types run them along the
// surface's iso-lines through the edge's ends (the new face is the surface's
// parameter rectangle across the edge).
enum side_edge_extension_type { SIDE_EDGES_ISO_LINES = 0, SIDE_EDGES_ISO_LINES_1 = 1 };

// Extends a sheet across edges of it. Each edge must be a free edge (one
// face) that is an iso-line of its face's surface on the face's parameter
// boundary; any other edge makes extend_edges fail (api error 2), as do a
// periodic or closed direction, a surface that cannot be continued that far
// (a sphere past its pole), and a distance that is not positive.
class EXTEND_SHEET_ADVANCED {
 public:
  EXTEND_SHEET_ADVANCED() = default;
  EXTEND_SHEET_ADVANCED(const EXTEND_SHEET_ADVANCED&) = delete;
  EXTEND_SHEET_ADVANCED& operator=(const EXTEND_SHEET_ADVANCED&) = delete;

  outcome set_sheet(BODY* sheet);
  outcome set_edges(const ENTITY_LIST& edges);
  // 0 or 1 (others: api error 2).
  outcome set_side_edge_extension_type(int type);
  // An extension_mode (others: api error 2).
  outcome set_extension_mode(int mode);
  // Adds the new faces to the sheet; the second value is not used. A long
  // extension polls the interrupt checker.
  outcome extend_edges(double distance, double unused);
  // The faces the last extension added to the sheet, in edge order (none
  // after a failed one).
  outcome get_new_faces(ENTITY_LIST& faces) const;

 private:
  BODY* sheet_ = nullptr;
  ENTITY_LIST edges_;
  int side_type_ = SIDE_EDGES_ISO_LINES;
  int mode_ = EXTEND_NATURAL;
  ENTITY_LIST new_faces_;
};

}  // namespace QVR_LEGACY
