// The shape of a body and the table that binds the body's entities to its
// sub-shapes; the builder that makes the entity graph from the shape, and
// the re-synchronisation after an operation. Internal to the kernel
// stand-in (includes OCCT).
#pragma once

#include <BRepTools_History.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <memory>
#include <unordered_map>
#include <vector>

#include "kernel/topology.h"
#include "standin/kernel/model/occt_util.h"

// A body's graph as bound to its shape: sub-shape tables in TopExp::MapShapes
// order with the entity of each slot (null: a hidden edge, or a vertex no
// EDGE uses), and the structural entities in graph order with their keys.
struct graph_state {
  TopoDS_Shape shape;  // in body coordinates
  TopTools_IndexedMapOfShape face_map, edge_map, vertex_map;
  std::vector<FACE*> faces;
  std::vector<EDGE*> edges;
  std::vector<VERTEX*> vertices;
  std::vector<LUMP*> lumps;
  std::vector<SHELL*> shells;
  std::vector<WIRE*> wires;
  std::vector<LOOP*> loops;
  std::vector<std::pair<FACE*, int>> loop_keys;  // face, ordinal in the face
  struct coedge_key {
    ENTITY* owner;  // face or wire
    EDGE* edge;
    REVBIT sense;
  };
  std::vector<COEDGE*> coedges;
  std::vector<coedge_key> coedge_keys;
  // Seams of the primitives' periodic faces get no EDGE; set for the shapes
  // the primitives make, so that their fresh seams stay hidden.
  bool hide_fresh_seams = false;

  template <class F>
  void for_each_entity(F&& f) const {
    for (auto* e : lumps) f(static_cast<ENTITY*>(e));
    for (auto* e : shells) f(static_cast<ENTITY*>(e));
    for (auto* e : wires) f(static_cast<ENTITY*>(e));
    for (auto* e : faces)
      if (e) f(static_cast<ENTITY*>(e));
    for (auto* e : loops) f(static_cast<ENTITY*>(e));
    for (auto* e : coedges) f(static_cast<ENTITY*>(e));
    for (auto* e : edges)
      if (e) f(static_cast<ENTITY*>(e));
    for (auto* e : vertices)
      if (e) f(static_cast<ENTITY*>(e));
  }
};

// What a restored body's graph is made with on its first use: the edge
// slots the saved graph had EDGEs for, and the faces' sides.
struct pending_graph {
  std::vector<char> edges;
  struct face_sides {
    int slot, sides, cont;
  };
  std::vector<face_sides> sides;
};

struct BODY_REP : graph_state {
  explicit BODY_REP(BODY* b) : body(b) {}
  BODY* body;
  std::unique_ptr<pending_graph> pending;  // while the graph is not made
};

// Keys under which claims look loops and coedges up.
struct loop_key {
  FACE* face;
  int ordinal;
  bool operator==(const loop_key& o) const { return face == o.face && ordinal == o.ordinal; }
};
struct coedge_claim_key {
  ENTITY* owner;
  EDGE* edge;
  REVBIT sense;
  bool operator==(const coedge_claim_key& o) const { return owner == o.owner && edge == o.edge && sense == o.sense; }
};
struct claim_key_hash {
  size_t operator()(const loop_key& k) const { return std::hash<const void*>()(k.face) * 31 + k.ordinal; }
  size_t operator()(const coedge_claim_key& k) const {
    return (std::hash<const void*>()(k.owner) * 31 + std::hash<const void*>()(k.edge)) * 2 + k.sense;
  }
};
template <class V>
using loop_claims = std::unordered_map<loop_key, V, claim_key_hash>;
template <class V>
using coedge_claims = std::unordered_map<coedge_claim_key, V, claim_key_hash>;

// Which entity each part of the new graph keeps; null means a new entity.
// Lumps, shells and wires are asked for by their index in the new graph and
// with a member: the entity already bound to their first face, or to their
// first edge where they have no face (null when that is hidden).
class graph_claims {
 public:
  virtual ~graph_claims() = default;
  // Called once the new shape's tables are made.
  virtual void prepare(const graph_state& fresh) { (void)fresh; }
  virtual LUMP* lump(int, ENTITY*) { return nullptr; }
  virtual SHELL* shell(int, ENTITY*) { return nullptr; }
  virtual WIRE* wire(int, EDGE*) { return nullptr; }
  virtual FACE* face(int) { return nullptr; }
  virtual EDGE* edge(int) { return nullptr; }
  virtual VERTEX* vertex(int) { return nullptr; }
  virtual LOOP* loop(FACE*, int) { return nullptr; }
  virtual COEDGE* coedge(ENTITY*, EDGE*, REVBIT) { return nullptr; }
  // 1 when the edge slot gets no EDGE, 0 when it does, -1 for the default
  // rule (degenerate edges other than a cone's apex, and fresh seams of
  // primitives, are hidden).
  virtual int hidden(int) { return -1; }
  // Whether an EDGE the claims keep keeps its sense (written to its new
  // sub-shape); otherwise every EDGE takes the sense its sub-shape records.
  virtual bool keep_edge_senses() { return true; }
};

// Claims that give back the entities of a saved state (roll-back).
class state_claims : public graph_claims {
 public:
  explicit state_claims(const graph_state& s);
  LUMP* lump(int i, ENTITY*) override { return i < (int)s_.lumps.size() ? s_.lumps[i] : nullptr; }
  SHELL* shell(int i, ENTITY*) override { return i < (int)s_.shells.size() ? s_.shells[i] : nullptr; }
  WIRE* wire(int i, EDGE*) override { return i < (int)s_.wires.size() ? s_.wires[i] : nullptr; }
  FACE* face(int i) override { return i < (int)s_.faces.size() ? s_.faces[i] : nullptr; }
  EDGE* edge(int i) override { return i < (int)s_.edges.size() ? s_.edges[i] : nullptr; }
  VERTEX* vertex(int i) override { return i < (int)s_.vertices.size() ? s_.vertices[i] : nullptr; }
  int hidden(int i) override { return i < (int)s_.edges.size() ? (s_.edges[i] ? 0 : 1) : -1; }
  // The saved shape records the senses the state had.
  bool keep_edge_senses() override { return false; }
  LOOP* loop(FACE* f, int ordinal) override;
  COEDGE* coedge(ENTITY* owner, EDGE* e, REVBIT sense) override;

 private:
  const graph_state& s_;
  loop_claims<LOOP*> loops_;
  coedge_claims<COEDGE*> coedges_;
};

class body_builder {
  class graph_build;

 public:
  // Within its scope (a body transform folded into the geometry), a face
  // that keeps its entity keeps its SURFACE too, given the values of the
  // surface it moved to, as the kernel transforms its surfaces in place.
  class surfaces_follow_moves {
   public:
    surfaces_follow_moves() { ++depth_; }
    ~surfaces_follow_moves() { --depth_; }
    surfaces_follow_moves(const surfaces_follow_moves&) = delete;
    surfaces_follow_moves& operator=(const surfaces_follow_moves&) = delete;
  };

  // Binds the body's graph to a new shape. Entities of the old graph that
  // the claims do not keep are added to dropped, still alive.
  static void build(BODY* body, const TopoDS_Shape& shape, graph_claims& claims, std::vector<ENTITY*>& dropped);
  static void set_transform(BODY* body, TRANSFORM* t) { body->transform_ = t; }
  // Gives a body without a graph its shape; the graph is made from it and
  // the pending data on first use.
  static void defer(BODY* body, const TopoDS_Shape& shape, std::unique_ptr<pending_graph> pending);
  static int slot_of(const TOPOLOGY* t) { return t->slot_; }

 private:
  // Gives old the values of fresh (of the same kind); false for different kinds.
  static bool take_surface_values(SURFACE* old, SURFACE* fresh);
  static inline int depth_ = 0;
};

BODY_REP& rep_of(const BODY* body);
// A new body over a shape; primitives hide their seams.
BODY* make_body(const TopoDS_Shape& shape, bool hide_seams);
// The EDGE of a new one-edge wire body over the OCCT edge, held in a wire so
// that covering finds it; raises a geometry error where the edge gets no
// EDGE (a degenerate one).
EDGE* make_edge_wire_body(const TopoDS_Edge& edge);
// The FACE of a new one-face sheet over the OCCT face (one shell in a
// compound).
FACE* make_face_sheet_body(const TopoDS_Face& face);
// The shape in model coordinates (the body transform applied), and a
// sub-shape of it; a position of the body in model coordinates.
TopoDS_Shape model_shape(const BODY* body);
TopoDS_Shape model_shape(const BODY* body, const TopoDS_Shape& sub_shape);
position model_position(const BODY* body, const position& p);
// The tight axis-aligned box of a shape (empty for a null one).
box shape_box(const TopoDS_Shape& shape);
// The sub-shape an entity of a body's graph is bound to (the entity must
// have a body).
const TopoDS_Face& bound_shape(const FACE* face);
const TopoDS_Edge& bound_shape(const EDGE* edge);
// Whether the face's SURFACE was made from the surface (the same stored
// surface at the same location) the sub-shape lies on: a face bound again
// to such a sub-shape (trimmed, split, moved into another body) keeps its
// SURFACE, as the kernel's faces share surfaces with their pieces.
bool face_geometry_made_from(const FACE* face, const TopoDS_Face& shape);
void forget_face_geometry_source(const FACE* face);

// One operation's result: the new shape of result_body, made from the
// operand bodies (result_body first, its entities surviving merges) with the
// history that relates their sub-shapes to the new shape. Entities follow
// their sub-shapes, splits and merges notify the attributes, the other
// operands are left empty and every entity that goes is lost. Lumps, shells
// and wires are result_body's, in order; with whole_pieces (the operands'
// pieces are in the new shape unchanged) each follows its first face or edge
// instead, from whichever operand it comes. Undoable in the open bulletin
// board. Vertices of no body listed in adopted (with the sub-shape of the
// new shape each is to stand for) become those vertices' entities.
using adopted_vertices = std::vector<std::pair<TopoDS_Shape, VERTEX*>>;
void sync_bodies(BODY* result_body, const std::vector<BODY*>& operands, const TopoDS_Shape& new_shape,
                 const Handle(BRepTools_History) & history, bool whole_pieces = false,
                 const adopted_vertices* adopted = nullptr);
// One OCCT operation on a body, the graph following it: make builds the
// operation over arg (within the OCCT guard, where it may check and raise),
// which must be done; finish(op, result) may then change the result in
// place or refuse it; the body's graph is bound to the result through the
// history of arg's sub-shapes in the operation.
template <class Make, class Finish>
void sync_operation(BODY* body, const TopoDS_Shape& arg, Make&& make, Finish&& finish) {
  TopoDS_Shape result;
  Handle(BRepTools_History) history;
  occt_guard([&] {
    auto op = make();
    if (!op.IsDone()) raise_geometry_error(0);
    result = op.Shape();
    finish(op, result);
    TopTools_ListOfShape args;
    args.Append(arg);
    history = new BRepTools_History(args, op);
  });
  sync_bodies(body, {body}, result, history);
}
template <class Make>
void sync_operation(BODY* body, const TopoDS_Shape& arg, Make&& make) {
  sync_operation(body, arg, make, [](auto&, TopoDS_Shape&) {});
}
// Moves whole pieces (solids, shells, wires) between two bodies: from's
// new shape and to's are made of the sub-shapes both had, unchanged, and
// every entity follows its sub-shape into whichever body holds it; entities
// of pieces in neither are lost. Undoable in the open bulletin board.
void move_pieces(BODY* from, const TopoDS_Shape& from_shape, BODY* to, const TopoDS_Shape& to_shape);
// The same for a body whose shape is replaced by one without history: every
// entity is new (the old ones are lost).
void replace_shape(BODY* body, const TopoDS_Shape& new_shape, bool hide_seams);
// Records the body's state in the open bulletin board (before a change that
// does not rebuild the graph, such as a new body transform).
void note_body_change(BODY* body);
