// Separation of bodies into their lumps, lumps moved between bodies and
// deleted, and the clean-up of single edges and vertices.
#include <BRep_Builder.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <algorithm>
#include <vector>

#include "standin/kernel/model/body_rep.h"
#include "kernel/api.h"
#include "kernel/local_ops.h"
#include "kernel/lumps.h"
#include "standin/kernel/model/occt_util.h"

// Takes a body's shape apart into pieces that match its lumps, and builds new shapes from chosen
// pieces to separate, move or delete lumps. The pieces are matched to lumps by index alone, so
// pieces_of must list them in the order the body made its lumps. Results are written back through
// sync_bodies for one body or move_pieces for two. Cleaning a single edge or vertex works
// differently, by letting OCCT unify the shape while everything but the target is kept. The lump
// functions without an api_call raise straight to the caller, who must supply the frame.
void fold_body_transform(BODY* body);  // transforms.cpp

namespace {

// The pieces of a body's shape in the order its lumps are made (solids,
// shells outside solids, the free faces as one piece, compounds of wires),
// and the free wires that belong to no lump.
struct body_pieces {
  std::vector<std::vector<TopoDS_Shape>> lumps;  // each lump's top-level shapes
  std::vector<TopoDS_Shape> rest;
};

// Tells a compound that stands for a wire lump from loose wires: it must hold edges but no face at
// any depth.
bool wire_lump(const TopoDS_Shape& s) {
  return s.ShapeType() == TopAbs_COMPOUND && !TopExp_Explorer(s, TopAbs_FACE).More() &&
         TopExp_Explorer(s, TopAbs_EDGE).More();
}

// The order is by kind, not by place in the compound. A shape with a free face f1, a solid, a free
// face f2 and another solid gives lumps 0 and 1 for the solids and lump 2 holding f1 and f2
// together. A null shape gives no pieces.
body_pieces pieces_of(const TopoDS_Shape& shape) {
  body_pieces p;
  if (shape.IsNull()) return p;
  for (TopExp_Explorer x(shape, TopAbs_SOLID); x.More(); x.Next()) p.lumps.push_back({x.Current()});
  // The third argument skips shells inside solids, which are already part of a solid's piece. The
  // face and wire explorers below avoid double counting the same way.
  for (TopExp_Explorer x(shape, TopAbs_SHELL, TopAbs_SOLID); x.More(); x.Next()) p.lumps.push_back({x.Current()});
  std::vector<TopoDS_Shape> faces;
  for (TopExp_Explorer x(shape, TopAbs_FACE, TopAbs_SHELL); x.More(); x.Next()) faces.push_back(x.Current());
  if (!faces.empty()) p.lumps.push_back(faces);
  TopTools_MapOfShape in_lumps;
  if (shape.ShapeType() == TopAbs_COMPOUND)
    for (TopoDS_Iterator it(shape); it.More(); it.Next())
      if (wire_lump(it.Value())) {
        p.lumps.push_back({it.Value()});
        // Remembered so that the last loop does not put these wires into rest as well, which would
        // add them twice when the shape is assembled.
        for (TopExp_Explorer w(it.Value(), TopAbs_WIRE); w.More(); w.Next()) in_lumps.Add(w.Current());
      }
  for (TopExp_Explorer w(shape, TopAbs_WIRE, TopAbs_FACE); w.More(); w.Next())
    if (!in_lumps.Contains(w.Current())) p.rest.push_back(w.Current());
  return p;
}

// The result is a compound even for a single piece or none. Pieces are passed by pointer, so the
// vectors they point into must live until this returns.
TopoDS_Shape assembled(const std::vector<const std::vector<TopoDS_Shape>*>& lumps,
                       const std::vector<TopoDS_Shape>& rest) {
  BRep_Builder b;
  TopoDS_Compound c;
  b.MakeCompound(c);
  for (const auto* l : lumps)
    for (const TopoDS_Shape& s : *l) b.Add(c, s);
  for (const TopoDS_Shape& s : rest) b.Add(c, s);
  return c;
}

// The position found here is also used as the index into pieces_of. The caller must have made sure
// that the lump has a body.
int lump_index(const LUMP* lump) {
  const BODY_REP& r = rep_of(lump->body());
  for (size_t i = 0; i < r.lumps.size(); ++i)
    if (r.lumps[i] == lump) return static_cast<int>(i);
  raise_topology_error(9);
}

// The body's pieces with the lump's left out, and the lump's.
void split_off(const LUMP* lump, TopoDS_Shape& without, const std::vector<TopoDS_Shape>*& piece, body_pieces& p) {
  // The piece handed back points into p, which is why p belongs to the caller: it must outlive
  // piece and stay unmodified while piece is in use.
  p = pieces_of(rep_of(lump->body()).shape);
  int k = lump_index(lump);
  // Guards the match by index: if the shape yields fewer pieces than the body has lumps, there is
  // no piece for this one.
  if (k >= static_cast<int>(p.lumps.size())) raise_topology_error(9);
  std::vector<const std::vector<TopoDS_Shape>*> kept;
  for (int i = 0; i < static_cast<int>(p.lumps.size()); ++i)
    if (i != k) kept.push_back(&p.lumps[i]);
  without = occt_guard([&] { return assembled(kept, p.rest); });
  piece = &p.lumps[k];
}

// Unites faces across the edge, or edges through the vertex, keeping every
// other edge and vertex of the body.
void clean_one(BODY* body, ENTITY* entity) {
  const BODY_REP& r = rep_of(body);
  bool edge = is_EDGE(entity);
  // Slots count from 0 and OCCT's indexed maps from 1, hence the + 1.
  const TopoDS_Shape& target = edge ? static_cast<const TopoDS_Shape&>(bound_shape(static_cast<EDGE*>(entity)))
                                    : r.vertex_map(body_builder::slot_of(static_cast<VERTEX*>(entity)) + 1);
  TopoDS_Shape result;
  Handle(BRepTools_History) history;
  occt_guard([&] {
    // An edge goes away by uniting the faces on its two sides, a vertex by uniting the edges that
    // meet there, so just one of the two switches is on.
    ShapeUpgrade_UnifySameDomain unify(r.shape, edge ? Standard_False : Standard_True, edge ? Standard_True : Standard_False,
                                       Standard_False);
    // Without this list the unifier would also merge across every other removable edge or vertex
    // of the body. If the geometry at the target does not allow a union, the target stays and no
    // error is raised here.
    TopTools_MapOfShape keep;
    for (int i = 1; i <= r.edge_map.Extent(); ++i)
      if (!r.edge_map(i).IsSame(target)) keep.Add(r.edge_map(i));
    for (int i = 1; i <= r.vertex_map.Extent(); ++i)
      if (!r.vertex_map(i).IsSame(target)) keep.Add(r.vertex_map(i));
    unify.KeepShapes(keep);
    unify.Build();
    result = unify.Shape();
    history = unify.History();
  });
  sync_bodies(body, {body}, result, history);
}

}  // namespace

namespace {

// The body, then a new body for each of its lumps after the first.
std::vector<BODY*> separate(BODY* body) {
  if (!body) raise_api_error(1);
  if (!is_BODY(body)) raise_api_error(3);
  fold_body_transform(body);
  body_pieces p = pieces_of(rep_of(body).shape);
  std::vector<BODY*> bodies{body};
  // The pieces are read once and each turn takes one off. With lumps 0, 1 and 2, the first turn
  // leaves 0 and 2 in the body and moves 1; the second leaves 0 and moves 2. Free wires in rest
  // stay with the original body. With fewer than two lumps the loop does not run and the body is
  // returned alone.
  for (size_t i = 1; i < p.lumps.size(); ++i) {
    std::vector<const std::vector<TopoDS_Shape>*> stay{&p.lumps[0]};
    for (size_t j = i + 1; j < p.lumps.size(); ++j) stay.push_back(&p.lumps[j]);
    TopoDS_Shape from_shape = occt_guard([&] { return assembled(stay, p.rest); });
    TopoDS_Shape to_shape = occt_guard([&] { return assembled({&p.lumps[i]}, {}); });
    BODY* piece = new BODY;
    move_pieces(body, from_shape, piece, to_shape);
    bodies.push_back(piece);
  }
  return bodies;
}

}  // namespace

outcome QVR_TOPT::separate_body(BODY* body, ENTITY_LIST& bodies) {
  return api_call("QVR_TOPT::separate_body", bb_normal, [&] {
    // The separation is complete before the first add, so a failure leaves the list as it was.
    for (BODY* b : separate(body)) bodies.add(b);
  });
}

outcome api_separate_body(BODY* body, int& n_bodies, BODY**& bodies) {
  // Cleared outside the frame, so a failed call gives a count of 0 and a null array.
  n_bodies = 0;
  bodies = nullptr;
  return api_call("api_separate_body", bb_normal, [&] {
    const std::vector<BODY*> made = separate(body);
    // The size is at least 1, since the original body comes first in the list.
    bodies = static_cast<BODY**>(acis_allocate(sizeof(BODY*) * made.size(), eDefault, eNewArray));
    std::copy(made.begin(), made.end(), bodies);
    n_bodies = static_cast<int>(made.size());
  });
}

void delete_lump(LUMP* lump) {
  if (!lump) raise_api_error(1);
  if (!lump->body()) raise_topology_error(9);
  TopoDS_Shape without;
  const std::vector<TopoDS_Shape>* piece = nullptr;
  body_pieces p;
  split_off(lump, without, piece, p);
  BODY* body = lump->body();
  // The remaining pieces go back as the shapes they were, so there is no history to pass.
  sync_bodies(body, {body}, without, nullptr, true);
}

void move_lump(LUMP* lump, BODY* to) {
  if (!lump || !to) raise_api_error(1);
  if (!lump->body()) raise_topology_error(9);
  BODY* from = lump->body();
  // Joining a lump to its own body would change nothing.
  if (from == to) return;
  // Both transforms are folded before any shape is read. The piece is then placed in to by its
  // coordinates alone and would jump if either body still held a transform.
  fold_body_transform(from);
  fold_body_transform(to);
  TopoDS_Shape without;
  const std::vector<TopoDS_Shape>* piece = nullptr;
  body_pieces p;
  split_off(lump, without, piece, p);
  body_pieces q = pieces_of(rep_of(to).shape);
  std::vector<const std::vector<TopoDS_Shape>*> joined;
  for (const auto& l : q.lumps) joined.push_back(&l);
  // Appended last, but pieces_of sorts by kind, so a moved solid still counts ahead of free faces
  // or wires that to already had.
  joined.push_back(piece);
  TopoDS_Shape to_shape = occt_guard([&] { return assembled(joined, q.rest); });
  move_pieces(from, without, to, to_shape);
}

void reset_boxes(BODY* body) {
  if (!body) raise_api_error(1);
  if (!is_BODY(body)) raise_api_error(3);
}

outcome api_clean_entity(ENTITY* entity) {
  return api_call("api_clean_entity", bb_normal, [&] {
    if (!entity) raise_api_error(1);
    if (!is_EDGE(entity) && !is_VERTEX(entity)) raise_api_error(2);
    BODY* body = static_cast<TOPOLOGY*>(entity)->owning_body();
    if (!body) raise_topology_error(9);
    // This returns success with the body untouched, before its transform is folded.
    if (find_NO_MERGE_ATTRIB(entity)) return;  // the mark holds it
    fold_body_transform(body);
    clean_one(body, entity);
  });
}
