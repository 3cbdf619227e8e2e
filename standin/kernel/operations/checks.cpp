// Sections of bodies, wire clean-up and the consistency check of entities.
#include <BRepAlgoAPI_Section.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRep_Builder.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include "standin/kernel/model/body_rep.h"
#include "kernel/api.h"
#include "standin/kernel/model/occt_util.h"

// Cuts two bodies to get their intersection curves as a wire body, reconnects the edges of wire
// bodies, and reports the parts of a body that OCCT finds invalid. Both slice calls share
// section_of and both clean-up calls share clean_wire_body, and these in turn build their wires
// with joined_wires. The entry points run inside api_call, so an error raised in a helper reaches
// the caller as a failed outcome. The check relies on the body's entity lists and shape maps
// having the same order.
void fold_body_transform(BODY* body);  // transforms.cpp

// The edges as connected wires, in one compound (also for the projections
// of curves_on_surfaces.cpp).
TopoDS_Compound joined_wires(const TopoDS_Shape& edges_of) {
  Handle(TopTools_HSequenceOfShape) edges = new TopTools_HSequenceOfShape;
  for (TopExp_Explorer x(edges_of, TopAbs_EDGE); x.More(); x.Next()) edges->Append(x.Current());
  BRep_Builder b;
  TopoDS_Compound out;
  b.MakeCompound(out);
  // No edges gives an empty compound, not a null shape, so callers can explore the result without
  // a test.
  if (edges->IsEmpty()) return out;
  Handle(TopTools_HSequenceOfShape) wires;
  // With the shared flag false, edges are joined when their ends lie within get_resabs() of each
  // other; they need not share a vertex.
  ShapeAnalysis_FreeBounds::ConnectEdgesToWires(edges, get_resabs(), Standard_False, wires);
  for (int i = 1; !wires.IsNull() && i <= wires->Length(); ++i) b.Add(out, wires->Value(i));
  return out;
}

namespace {
// The section wire body of the two bodies; null when they do not meet.
BODY* section_of(BODY* tool, BODY* blank) {
  if (!tool || !blank) raise_api_error(1);
  if (!is_BODY(tool) || !is_BODY(blank)) raise_api_error(2);
  TopoDS_Compound wires = occt_guard([&] {
    // The last argument puts off the computation, so that the options below are set before Build
    // runs.
    BRepAlgoAPI_Section section(model_shape(blank), model_shape(tool), Standard_False);
    section.Approximation(Standard_True);
    section.SetRunParallel(Standard_False);
    section.Build();
    if (!section.IsDone() || section.HasErrors()) raise_geometry_error(0);
    return joined_wires(section.Shape());
  });
  // Bodies that touch just at points also end here, because joined_wires collects edges and drops
  // lone vertices.
  if (!TopExp_Explorer(wires, TopAbs_EDGE).More()) return nullptr;
  return make_body(wires, false);
}

void clean_wire_body(BODY* body) {
  if (!body) return;
  if (!is_BODY(body)) raise_api_error(2);
  // A body with lumps is not a wire body and is refused before it is changed. A null body, by
  // contrast, is accepted and nothing is done.
  if (body->lump()) raise_topology_error(4);
  fold_body_transform(body);
  TopoDS_Shape joined = occt_guard([&] { return TopoDS_Shape(joined_wires(rep_of(body).shape)); });
  sync_bodies(body, {body}, joined, nullptr);
}
}  // namespace

outcome api_slice(BODY* tool, BODY* blank, const unit_vector& normal, BODY*& graph) {
  graph = nullptr;
  return api_call("api_slice", bb_normal, [&] {
    if (normal.is_zero(0)) raise_api_error(2);
    graph = section_of(tool, blank);
    // A miss is an error in this form, whereas QVR_SLICE::do_slice succeeds with a null graph. The
    // normal is checked for zero length but does not affect the section.
    if (!graph) sys_error(get_kernel_api_errmod().message_code(0));
  });
}

outcome QVR_SLICE::do_slice(BODY* tool, BODY* blank, BODY*& graph) {
  graph = nullptr;
  return api_call("QVR_SLICE::do_slice", bb_normal, [&] { graph = section_of(tool, blank); });
}

outcome QVR_SLICE::clean_wire(BODY* graph) {
  return api_call("QVR_SLICE::clean_wire", bb_normal, [&] { clean_wire_body(graph); });
}

outcome api_clean_wire(BODY* wire_body) {
  return api_call("api_clean_wire", bb_normal, [&] { clean_wire_body(wire_body); });
}

outcome api_check_entity(ENTITY* entity, ENTITY_LIST& problems, FILE* file, int) {
  return api_call("api_check_entity", bb_none, [&] {
    if (!entity) raise_api_error(1);
    BODY* body = is_BODY(entity) ? static_cast<BODY*>(entity) : nullptr;
    if (!body && (is_FACE(entity) || is_EDGE(entity) || is_VERTEX(entity)))
      body = static_cast<TOPOLOGY*>(entity)->owning_body();
    if (!body) raise_api_error(2);
    const BODY_REP& r = rep_of(body);
    if (r.shape.IsNull()) return;
    const option_header* level = find_option("check_level");
    // Without the option, or from level 20 up, the analyzer checks geometry as well; below 20 it
    // checks topology alone.
    const bool geometry = !level || level->count() >= 20;
    occt_guard([&] {
      BRepCheck_Analyzer analyzer(r.shape, geometry ? Standard_True : Standard_False);
      auto check = [&](const auto& entities, const TopTools_IndexedMapOfShape& map, const char* kind) {
        for (size_t i = 0; i < entities.size(); ++i) {
          ENTITY* e = entities[i];
          // For a body all its faces, edges and vertices are reported; for a single face, edge or
          // vertex just that one is, though the whole shape is analysed.
          if (!e || (e != entity && entity != body)) continue;
          // The entity lists count from 0 and OCCT's maps from 1, so entity 0 belongs to shape 1.
          // The number written to the file is the one from 0.
          if (analyzer.IsValid(map(static_cast<int>(i) + 1))) continue;
          problems.add(e);
          if (file) std::fprintf(file, "%s %zu is not valid\n", kind, i);
        }
      };
      check(r.faces, r.face_map, "face");
      check(r.edges, r.edge_map, "edge");
      check(r.vertices, r.vertex_map, "vertex");
    });
  });
}
