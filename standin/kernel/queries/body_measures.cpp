// Boxes and wire lengths of bodies, and the manifold classification of a
// body's edges and vertices.
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include "standin/kernel/model/body_rep.h"
#include "kernel/api.h"
#include "standin/kernel/model/occt_util.h"

namespace {
// The sub-edges a wire's coedges are bound to, as one compound.
TopoDS_Shape wire_shape(const WIRE* wire) {
  TopoDS_Compound c;
  BRep_Builder b;
  b.MakeCompound(c);
  COEDGE* first = wire->coedge();
  // An open wire ends at a null next and a closed one on returning to the first coedge, so both
  // stops are needed.
  for (COEDGE* k = first; k; k = k->next()) {
    if (k->edge() && k->edge()->owning_body()) b.Add(c, bound_shape(k->edge()));
    if (k->next() == first) break;
  }
  return c;
}

// An empty box is returned untransformed, as it has no corners to map.
box mapped(const box& b, const transf* t) { return t && !b.empty() ? b * *t : b; }
}  // namespace

box get_body_box(const BODY* body, const transf* t) {
  if (!body) return box();
  return mapped(body->bound(), t);
}

box get_wire_box(const WIRE* wire, const transf* t) {
  if (!wire || !wire->body()) return box();
  try {
    // The compound is put through model_shape before it is measured, and the caller's transform is
    // applied to the resulting box, not to the shape.
    return mapped(shape_box(model_shape(wire->body(), wire_shape(wire))), t);
  } catch (const Standard_Failure&) {
    return box();
  }
}

outcome api_wire_len(BODY* wire_body, double& length) {
  // Set ahead of the checks, so a refused body leaves 0 rather than the caller's old value.
  length = 0;
  return api_call("api_wire_len", bb_none, [&] {
    if (!wire_body) raise_topology_error(0);
    if (!is_BODY(wire_body)) raise_topology_error(1);
    // Wires hang either directly on the body or on a shell, and both kinds count towards the
    // total.
    std::vector<WIRE*> wires;
    for (WIRE* w = wire_body->wire(); w; w = w->next()) wires.push_back(w);
    for (LUMP* l = wire_body->lump(); l; l = l->next())
      for (SHELL* s = l->shell(); s; s = s->next())
        for (WIRE* w = s->wire(); w; w = w->next()) wires.push_back(w);
    // A body without wires is an error, not a length of 0.
    if (wires.empty()) raise_topology_error(4);
    occt_guard([&] {
      for (WIRE* w : wires) {
        GProp_GProps g;
        BRepGProp::LinearProperties(model_shape(wire_body, wire_shape(w)), g);
        // The linear mass at unit density is the length: a square wire of side 2 and a separate
        // straight one of 3 give 8 + 3 = 11.
        length += g.Mass();
      }
    });
  });
}

// Sorts edges by how many times faces use them: none makes a wire edge, one laminar, two manifold,
// more non-manifold. The pointer results are arrays made with new[], one list per lump in the
// order of the body's lumps, and stay null when there are no lumps. The two plain lists are shared
// by all lumps and are added to without being cleared first.
outcome api_manifold_class(BODY* body, ENTITY_LIST*& manifold_edges, ENTITY_LIST*& nonmanifold_edges,
                           ENTITY_LIST& laminar_edges, ENTITY_LIST& nonmanifold_vertices, ENTITY_LIST*& wire_edges,
                           ENTITY_LIST*& wire_vertices) {
  manifold_edges = nonmanifold_edges = wire_edges = wire_vertices = nullptr;
  return api_call("api_manifold_class", bb_none, [&] {
    if (!body) raise_topology_error(0);
    if (!is_BODY(body)) raise_topology_error(1);
    const BODY_REP& r = rep_of(body);
    const int lumps = static_cast<int>(r.lumps.size());
    if (lumps > 0) {
      manifold_edges = new ENTITY_LIST[lumps];
      nonmanifold_edges = new ENTITY_LIST[lumps];
      wire_edges = new ENTITY_LIST[lumps];
      wire_vertices = new ENTITY_LIST[lumps];
    }
    // The faces that use each edge, and the lump each entity lies in.
    occt_guard([&] {
      TopTools_IndexedDataMapOfShapeListOfShape faces_of_edge;
      // Built over the whole shape, so the faces found for an edge are not limited to the lump
      // being walked.
      TopExp::MapShapesAndAncestors(r.shape, TopAbs_EDGE, TopAbs_FACE, faces_of_edge);
      auto face_uses = [&](const EDGE* e) {
        // Slots count from 0 while OCCT's indexed maps count from 1, and FindIndex gives 0 for a
        // shape that is absent.
        const TopoDS_Shape& s = r.edge_map(body_builder::slot_of(e) + 1);
        int i = faces_of_edge.FindIndex(s);
        if (!i) return 0;
        // A seam is used twice by its one face.
        int uses = 0;
        for (TopTools_ListIteratorOfListOfShape it(faces_of_edge(i)); it.More(); it.Next())
          uses += BRep_Tool::IsClosed(TopoDS::Edge(s), TopoDS::Face(it.Value())) ? 2 : 1;
        return uses;
      };
      // One mark per vertex slot, kept across all lumps, so a vertex met through several edges is
      // still reported once at the end.
      std::vector<char> on_face(r.vertex_map.Extent(), 0), on_wire(r.vertex_map.Extent(), 0),
          on_nonmanifold(r.vertex_map.Extent(), 0);
      auto note = [&](std::vector<char>& marks, const VERTEX* v) {
        if (v) marks[body_builder::slot_of(v)] = 1;
      };
      for (int li = 0; li < lumps; ++li) {
        ENTITY_LIST faces, edges, vertices;
        for (SHELL* s = r.lumps[li]->shell(); s; s = s->next()) {
          // Neighbouring faces both offer their common edge; the list keeps it once, so it is
          // classified once.
          for (FACE* f = s->first_face(); f; f = f->next_face()) face_edge_vert(f, edges, vertices);
          for (WIRE* w = s->wire(); w; w = w->next())
            for (COEDGE* k = w->coedge(); k; k = k->next()) {
              if (k->edge()) edges.add(k->edge());
              if (k->next() == w->coedge()) break;
            }
        }
        for (int i = 0; i < edges.count(); ++i) {
          auto* e = static_cast<EDGE*>(edges[i]);
          int uses = face_uses(e);
          if (uses == 0) {
            wire_edges[li].add(e);
            note(on_wire, e->start());
            note(on_wire, e->end());
            continue;
          }
          note(on_face, e->start());
          note(on_face, e->end());
          if (uses == 1) {
            laminar_edges.add(e);
          } else if (uses == 2) {
            manifold_edges[li].add(e);
          } else {
            nonmanifold_edges[li].add(e);
            note(on_nonmanifold, e->start());
            note(on_nonmanifold, e->end());
          }
        }
        // Runs after all the lump's edges are classified, because an edge late in the list may
        // still mark a vertex as lying on a face. Where a wire meets a face at one end, only its
        // other end is listed here.
        for (int i = 0; i < wire_edges[li].count(); ++i) {
          auto* e = static_cast<EDGE*>(wire_edges[li][i]);
          for (VERTEX* v : {e->start(), e->end()})
            if (v && !on_face[body_builder::slot_of(v)]) wire_vertices[li].add(v);
        }
      }
      // The body's own wires lie in no lump: their vertices count as wire vertices.
      for (WIRE* w = body->wire(); w; w = w->next())
        for (COEDGE* k = w->coedge(); k; k = k->next()) {
          // These edges only mark their vertices; they enter none of the edge lists.
          if (EDGE* e = k->edge()) note(on_wire, e->start()), note(on_wire, e->end());
          if (k->next() == w->coedge()) break;
        }
      // Either mark is enough. Going by slot gives the vertices in the body's own order.
      for (size_t i = 0; i < r.vertices.size(); ++i)
        if (r.vertices[i] && (on_wire[i] || on_nonmanifold[i])) nonmanifold_vertices.add(r.vertices[i]);
    });
  });
}
