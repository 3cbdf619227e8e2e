// Sections of bodies, wire clean-up, consistency checks and repairs,
// stitching.
#pragma once

#include <cstdio>

#include "kernel/geometry.h"
#include "kernel/outcome.h"

class BODY;
class ENTITY;
class ENTITY_LIST;
class SHELL;

// The section of blank by tool (solids or sheets) as a new wire body of the
// intersection curves, in model coordinates. normal (the tool's plane normal
// for a planar sheet) must not be zero. Bodies that do not meet fail with
// code 0 of the kernel api module ("no section") and give no graph.
outcome api_slice(BODY* tool, BODY* blank, const unit_vector& normal, BODY*& graph);
class QVR_SLICE {
 public:
  // The same section; bodies that do not meet give success and no graph.
  outcome do_slice(BODY* tool, BODY* blank, BODY*& graph);
  // api_clean_wire of the graph.
  outcome clean_wire(BODY* graph);
};
// Joins the edges of a wire body into connected wires, in place; a null
// body is left alone.
outcome api_clean_wire(BODY* wire_body);

// Checks the entity's topology and geometry (a body, or a face, edge or
// vertex of one); every faulty face, edge and vertex is added to problems
// and, when file is given, a line naming it is written to it. The kernel
// option "check_level" below 20 leaves the geometry unchecked. level is
// kept for the kernel's signature.
outcome api_check_entity(ENTITY* entity, ENTITY_LIST& problems, FILE* file = nullptr, int level = 1);
// Counts the pairs of faces of the entity (a body) that intersect one
// another other than along their shared edges; the faces of each pair are
// added to faces when given, and lines written to file when given. The
// three integer options are kept.
outcome api_check_entity_ff_ints(ENTITY* entity, ENTITY_LIST* faces, int& count, FILE* file = nullptr,
                                 int check_level = 1, int option1 = 0, int option2 = 0);
// Repairs surfaces of the body whose parameter derivatives become parallel
// (degenerate edges, small faces) to the tolerance; fails with a kernel
// error when the body is still invalid afterwards.
outcome api_fix_parallel_derivatives(BODY* body, double tolerance);
// Turns the faces of the shell consistently, outwards for a closed one.
// option is kept.
outcome api_fix_faces_orient(SHELL* shell, int option = 0);
// Sews the faces of tool and blank along their coincident edges into
// blank; tool is lost. A sewing that leaves the two apart fails. flag is
// kept.
outcome api_stitch(BODY* tool, BODY* blank, int flag = 0);
