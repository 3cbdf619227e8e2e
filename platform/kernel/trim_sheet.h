// Trimming sheet bodies (blanks) with tool sheets: the blanks are cut along
// the tools into groups of faces, the caller marks the groups that go, and
// the faces left on one surface are merged again.
#pragma once

#include <vector>

#include "kernel/heap.h"
#include "kernel/lists.h"
#include "kernel/outcome.h"

class BODY;
class COEDGE;
class ENTITY;
class FACE;

// The side of a cut face at a tool face along the cut: against the tool
// face's normal, along it, or lying on the tool face.
enum tool_body_rel { TOOL_REL_AGAINST = 0, TOOL_REL_ALONG = 1, TOOL_REL_ON = 2 };

// One trim of blanks by tools. The blanks and tools stay the caller's; the
// trimmer changes the blanks in place. The extended tool bodies it makes are
// its own and go with it. Stages run in order: trim_stage_one, the group
// marking and removal, trim_stage_two, trim_finished; a call out of order is
// api error 4. Made on the kernel heap.
class QVR_TRIM_SHEET : public ACIS_OBJECT {
 public:
  QVR_TRIM_SHEET();
  ~QVR_TRIM_SHEET();
  QVR_TRIM_SHEET(const QVR_TRIM_SHEET&) = delete;
  QVR_TRIM_SHEET& operator=(const QVR_TRIM_SHEET&) = delete;

  // A sheet body to be trimmed; api error 1 for null, 2 for a body without
  // faces or one with a solid, 3 for another kind, 5 when given twice.
  outcome add_blank_body(BODY* blank);
  // A sheet body that cuts; errors as for blanks.
  outcome add_tool_body(BODY* tool);
  // Before stage one: spline tool faces are extended along their surface
  // (by the size of the blanks' box in every open direction).
  outcome set_extend_spurs(bool extend);
  // Before stage one: analytic tool faces are extended to their surface
  // (planes, and cylinders and cones along their axis, past the blanks'
  // box; spheres and tori whole).
  outcome set_extend_analytic_tool_face(bool extend);

  // Splits the blanks along the tools (extended first where asked) and
  // forms the groups: faces of one blank connected across edges that are
  // not cut edges. Geometry error 0 when the split fails.
  outcome trim_stage_one();
  outcome num_groups(int& count);
  // The faces of a group (api error 2 outside 0 .. count - 1); the list is
  // the trimmer's, valid until the next change.
  outcome get_group(int group, ENTITY_LIST*& faces);
  // The group of a face of a blank; -1 for any other face.
  outcome get_group_of_face(FACE* face, int& group);
  // The edges of the blanks that lie on a tool (the trimmer's list).
  outcome recover_int_edges(ENTITY_LIST*& edges);
  // Starts the walk over the tool faces along the coedge's edge, each with
  // the side of the coedge's face; get_next_tool_info gives them in tool
  // and face order, then a null face.
  outcome look_for_tool_info(COEDGE* coedge);
  outcome get_next_tool_info(FACE*& tool_face, tool_body_rel& relation);
  outcome set_group_to_remove(int group);
  // Removes the faces of the marked groups from the blanks; the groups are
  // formed again from what is left.
  outcome remove_marked_groups();
  // The tool bodies stage one made by extending tools, in tool order.
  outcome get_new_tool_bodies(ENTITY_LIST& bodies);
  // The blanks, in the order added (the trimmer's list).
  outcome get_blanks(ENTITY_LIST*& blanks);
  // Merges the faces of each blank that lie on one surface, and the edges
  // on one curve; attributes follow the merged entities.
  outcome trim_stage_two();
  // Ends the trim: each blank is checked (geometry error 1 for an invalid
  // one); no stage runs afterwards.
  outcome trim_finished();

  struct state;

 private:
  state* state_;
};
