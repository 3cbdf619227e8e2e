// The hidden-line engine over OCCT's hidden-line removal: each placed body
// instance is handed to HLRBRep_Algo moved into place; the per-edge
// visibility it finds (intervals on its projected curves) is brought back to
// the source edges' curves, edges between faces that meet within the smooth
// angle are marked smooth, and the outlines of curved faces come back as new
// model-space edges.
#include "kernel/hidden_lines.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepLib.hxx>
#include <BRep_Tool.hxx>
#include <HLRAlgo_EdgeIterator.hxx>
#include <HLRAlgo_Projector.hxx>
#include <HLRBRep_Algo.hxx>
#include <HLRBRep_Data.hxx>
#include <HLRBRep_EdgeData.hxx>
#include <HLRBRep_ShapeBounds.hxx>
#include <HLRTopoBRep_OutLiner.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "standin/kernel/model/api_call.h"
#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/model/bulletins.h"
#include "standin/kernel/model/entity_store.h"
#include "kernel/lists.h"
#include "standin/kernel/model/testing_state.h"

// Finds which stretches of each placed body's edges can be seen from an eye point and gives them
// back as results, each holding one edge and its sorted parameter intervals. The setters only
// store their input in the shared state; compute_hidden_line reads it, runs OCCT and fills the
// result list, which get_hidden_line_results then moves to the caller. A view must be set before
// computing, unless a scripted answer is waiting. Results not yet fetched are lost at the next
// computation or when the AHL is destroyed.
AHL_RESULT::AHL_RESULT(int instance, EDGE* edge, int type, std::vector<ahl_segment> segments, BODY* owned_edge_body)
    : instance_(instance), edge_(edge), type_(type), segments_(std::move(segments)), owned_(owned_edge_body) {
  note_created(this);
}

int AHL_RESULT::identity(int level) const { return identity_in_chain(level, {ENTITY_TYPE, AHL_RESULT_TYPE}); }

// A result for an outline takes the wire body made for its edge with it. A result on a source edge
// is built without an owned body, so losing it leaves the model's edge alone. The early return
// makes a second call harmless.
void AHL_RESULT::lose() {
  if (is_lost()) return;
  if (owned_) owned_->lose();
  owned_ = nullptr;
  ENTITY::lose();
}

// Input stays here between computations, so the same bodies can be computed again after changing
// only the view or the occlusion.
struct AHL::state {
  bool occlusion = true;
  double smooth_angle = 0;
  bool view_set = false;
  position eye, target;
  bool perspective = false;
  std::vector<BODY*> bodies;
  std::vector<int> counts;
  // One flat list over all bodies, in body order: with counts {2, 1}, entries 0 and 1 place the
  // first body and entry 2 the second.
  std::vector<transf> transforms;
  bool placed = false;
  std::vector<AHL_RESULT*> results;

  // Loses only what was not fetched, because get_hidden_line_results empties the list without
  // losing its members.
  void drop_results() {
    for (AHL_RESULT* r : results) r->lose();
    results.clear();
  }
};

namespace {

// What the engine knows of one body: its edges by OCCT edge, and which of
// them are smooth.
struct body_edges {
  // The key is the address of the edge's TShape, which ignores location and orientation, so an
  // edge of a moved instance still finds its entry.
  std::unordered_map<const void*, EDGE*> by_shape;
  std::unordered_set<const void*> smooth;
  std::unordered_set<const void*> all;  // every edge of the shape, with or without an EDGE
};

body_edges edges_of(BODY* body, double smooth_angle) {
  body_edges out;
  const BODY_REP& rep = rep_of(body);
  for (int i = 1; i <= rep.edge_map.Extent(); ++i) {
    out.all.insert(rep.edge_map(i).TShape().get());
    // The map counts from 1 and rep.edges from 0. An edge with a null entry stays in all but not
    // in by_shape, so it is later reported neither as a source edge nor as an outline.
    if (EDGE* e = rep.edges[i - 1]) out.by_shape[rep.edge_map(i).TShape().get()] = e;
  }
  // Regularity is encoded on a copy, whose edges follow the shape's in
  // map order.
  BRepBuilderAPI_Copy copy(rep.shape);
  const TopoDS_Shape& twin = copy.Shape();
  // This writes continuity flags into the edges, hence the copy. The floor turns the default angle
  // 0 into 1e-7 radians, so tangent faces still count as smooth in spite of rounding.
  BRepLib::EncodeRegularity(twin, std::max(smooth_angle, 1e-7));
  TopTools_IndexedMapOfShape twin_edges;
  TopExp::MapShapes(twin, TopAbs_EDGE, twin_edges);
  TopTools_IndexedDataMapOfShapeListOfShape faces_of;
  TopExp::MapShapesAndAncestors(twin, TopAbs_EDGE, TopAbs_FACE, faces_of);
  for (int i = 1; i <= twin_edges.Extent() && i <= rep.edge_map.Extent(); ++i) {
    const TopoDS_Edge& e = TopoDS::Edge(twin_edges(i));
    const int at = faces_of.FindIndex(e);
    if (at == 0) continue;
    const TopTools_ListOfShape& faces = faces_of(at);
    // Smoothness is a relation between two faces: a free edge with one face, or an edge shared by
    // three, is left out and so stays sharp.
    if (faces.Extent() != 2) continue;
    const TopoDS_Face& f1 = TopoDS::Face(faces.First());
    const TopoDS_Face& f2 = TopoDS::Face(faces.Last());
    if (f1.IsSame(f2)) continue;  // a seam
    // G1 is the lowest continuity above C0, so this accepts every edge that was encoded as at
    // least tangent.
    if (BRep_Tool::HasContinuity(e, f1, f2) && BRep_Tool::Continuity(e, f1, f2) >= GeomAbs_G1)
      out.smooth.insert(rep.edge_map(i).TShape().get());
  }
  return out;
}

// The pieces of one OCCT hidden-line edge, on the 3d curve of its edge.
void pieces(HLRBRep_EdgeData& ed, bool occlusion, bool smooth, bool reversed, std::vector<ahl_segment>& out) {
  // The statuses hold parameters of the edge's own 3d curve.
  auto add = [&](double s, double t, bool hidden) {
    // Ordering the ends first keeps start <= end, which the negation below and the sort by start
    // rely on.
    if (s > t) std::swap(s, t);
    // A reversed EDGE runs against the OCCT curve, so its parameters are negated and the ends
    // trade places: [2, 5] becomes [-5, -2].
    if (reversed) std::tie(s, t) = std::pair(-t, -s);
    // Smooth wins over hidden, so a smooth edge has no hidden pieces even behind a face. With
    // occlusion off a hidden interval is reported as visible.
    out.push_back({smooth ? AHL_SMOOTH : hidden && occlusion ? AHL_HIDDEN : AHL_VISIBLE, s, t});
  };
  HLRAlgo_EdgeIterator it;
  double a, b;
  Standard_ShortReal ta, tb;
  for (it.InitVisible(ed.Status()); it.MoreVisible(); it.NextVisible()) {
    it.Visible(a, ta, b, tb);
    add(a, b, false);
  }
  for (it.InitHidden(ed.Status()); it.MoreHidden(); it.NextHidden()) {
    it.Hidden(a, ta, b, tb);
    add(a, b, true);
  }
  // All visible intervals were added before the hidden ones. Visible [0, 2] and [5, 9] with hidden
  // [2, 5] come out in the order 0, 2, 5.
  std::sort(out.begin(), out.end(), [](const ahl_segment& x, const ahl_segment& y) { return x.start < y.start; });
}

// The view plane passes through the target and faces the eye. In perspective the distance from eye
// to target is also the focal length. An eye on the target gives no direction, so it is refused
// before gp_Dir would have to normalise a zero vector.
HLRAlgo_Projector projector(const position& eye, const position& target, bool perspective) {
  const vector towards_eye = eye - target;
  if (towards_eye.len() <= get_resabs()) raise_api_error(2);
  const gp_Ax2 frame(to_occ(target), gp_Dir(to_occ(towards_eye)));
  return perspective ? HLRAlgo_Projector(frame, towards_eye.len()) : HLRAlgo_Projector(frame);
}

// The flag and the list are cleared before sys_error can leave the function, so a scripted failure
// serves one computation and the next one runs normally.
void scripted(AHL::state& s, kernel_test_state& t) {
  t.hidden_line_scripted = false;
  const int error = t.hidden_line_error;
  std::vector<standin::kernel::test::scripted_hidden_line> given;
  given.swap(t.hidden_line_results);
  if (error) sys_error(error);
  for (auto& r : given) s.results.push_back(new AHL_RESULT(r.instance, r.edge, r.type, r.segments));
}

}  // namespace

AHL::AHL(AHL_options*) : s_(std::make_unique<state>()) {}
AHL::~AHL() {
  kernel_frame(bb_none, [&] { s_->drop_results(); });
}

void AHL::set_occlusion(bool on) { s_->occlusion = on; }
void AHL::set_smooth_angle(double angle, bool) { s_->smooth_angle = angle; }
void AHL::set_polyline_silhouette_curve(bool) {}

// Only stores the view. An eye that coincides with the target is accepted here and refused by
// projector during the computation.
outcome AHL::set_view(const position& eye, const position& target, bool perspective) {
  return api_call("AHL::set_view", bb_none, [&] {
    s_->eye = eye;
    s_->target = target;
    s_->perspective = perspective;
    s_->view_set = true;
  });
}

outcome AHL::set_bodies(int n, BODY* const* bodies, const int* counts, const transf* transforms, bool, int) {
  return api_call("AHL::set_bodies", bb_none, [&] {
    // Checked before anything is stored, so a refused call keeps the earlier bodies. Null entries
    // inside the array are caught later, in compute_hidden_line.
    if (n < 0 || (n > 0 && !bodies)) raise_api_error(2);
    s_->bodies.assign(bodies, bodies + n);
    // Without counts each body is placed once.
    s_->counts.assign(n, 1);
    if (counts) s_->counts.assign(counts, counts + n);
    int total = 0;
    // A negative count adds nothing, just as the instance loop in compute_hidden_line skips it:
    // counts {2, -1, 1} call for three transforms.
    for (int c : s_->counts) total += std::max(c, 0);
    s_->placed = transforms != nullptr;
    s_->transforms.assign(total, transf());
    if (transforms) s_->transforms.assign(transforms, transforms + total);
  });
}

outcome AHL::compute_hidden_line() {
  return api_call("AHL::compute_hidden_line", bb_none, [&] {
    // Dropped first, so a computation that fails does not leave the previous view's results to be
    // fetched.
    s_->drop_results();
    kernel_test_state& t = standin_kernel_state();
    // A scripted answer comes before the checks, so it needs neither a view nor bodies.
    if (t.hidden_line_scripted) return scripted(*s_, t);
    if (!s_->view_set) raise_api_error(2);
    for (BODY* b : s_->bodies)
      if (!b) raise_api_error(1);
    const HLRAlgo_Projector view = projector(s_->eye, s_->target, s_->perspective);
    // Each instance: its body's edges and its shape moved into place.
    struct instance {
      // Counted from 1 across all bodies, not anew for each one.
      int number;
      const body_edges* edges;
    };
    // A deque, because push_back leaves references to its elements valid. The instances hold
    // pointers into it and own is still read while copies are appended; a vector could move its
    // elements.
    std::deque<body_edges> known;
    std::vector<instance> instances;
    Handle(HLRBRep_Algo) algo = new HLRBRep_Algo();
    occt_guard([&] {
      // k is not reset between bodies, as it indexes the flat transform list. With counts {2, 1}
      // the second body's only instance uses transform 2 and gets number 3.
      int k = 0;
      for (size_t i = 0; i < s_->bodies.size(); ++i) {
        known.push_back(edges_of(s_->bodies[i], s_->smooth_angle));
        const body_edges& own = known.back();
        const TopoDS_Shape shape = model_shape(s_->bodies[i]);
        for (int c = 0; c < s_->counts[i]; ++c, ++k) {
          const transf& place = s_->transforms[k];
          if (place.identity()) {
            // Each Add is paired with one push to instances; the result loop below matches the two
            // by position.
            algo->Add(shape);
            instances.push_back({k + 1, &own});
          } else if (place.scaling() == 1 && !place.reflect()) {
            // Moved changes the location but keeps the TShapes, so the body's own edge tables
            // serve this instance too.
            algo->Add(shape.Moved(TopLoc_Location(to_occ(place))));
            instances.push_back({k + 1, &own});
          } else {
            // Locations cannot scale or mirror: a moved copy, its edges
            // found through the copy's history.
            BRepBuilderAPI_Transform moved(shape, to_occ(place), true);
            body_edges copied;
            TopTools_IndexedMapOfShape originals;
            TopExp::MapShapes(shape, TopAbs_EDGE, originals);
            for (int j = 1; j <= originals.Extent(); ++j) {
              const void* key = originals(j).TShape().get();
              // Entered before the lookup of an EDGE, so that an edge without one is still known
              // as part of the shape and not taken for an outline.
              copied.all.insert(moved.ModifiedShape(originals(j)).TShape().get());
              auto it = own.by_shape.find(key);
              if (it == own.by_shape.end()) continue;
              const void* image = moved.ModifiedShape(originals(j)).TShape().get();
              copied.by_shape[image] = it->second;
              if (own.smooth.count(key)) copied.smooth.insert(image);
            }
            known.push_back(std::move(copied));
            algo->Add(moved.Shape());
            instances.push_back({k + 1, &known.back()});
          }
        }
      }
      algo->Projector(view);
      // Update needs the projector, and Hide works on the data that Update prepares, so the order
      // is fixed.
      algo->Update();
      if (s_->occlusion) algo->Hide();
    });
    Handle(HLRBRep_Data) data = algo->DataStructure();
    if (data.IsNull()) return;  // nothing to see
    std::vector<AHL_RESULT*>& made = s_->results;
    occt_guard([&] {
      for (int i = 1; i <= algo->NbShapes() && i <= (int)instances.size(); ++i) {
        HLRBRep_ShapeBounds& bounds = algo->ShapeBounds(i);
        const instance& inst = instances[i - 1];
        HLRTopoBRep_Data& topo = bounds.Shape()->DataStructure();
        int v1, v2, e1, e2, f1, f2;
        bounds.Bounds(v1, v2, e1, e2, f1, f2);
        for (int e = e1; e <= e2; ++e) {
          HLRBRep_EdgeData& ed = data->EDataArray().ChangeValue(e);
          const TopoDS_Edge& piece = TopoDS::Edge(data->EdgeMap()(e));
          const void* key = piece.TShape().get();
          // A piece of an edge the engine split keeps its edge's curve.
          const TopoDS_Shape old = topo.NewSOldS(piece);
          // The key changes only when the source shape is one of the body's edges; otherwise the
          // piece keeps its own key.
          if (!old.IsNull() && inst.edges->all.count(old.TShape().get())) key = old.TShape().get();
          auto found = inst.edges->by_shape.find(key);
          // Edges the engine added (not of the shape) are the outlines.
          const bool outline = !inst.edges->all.count(key);
          std::vector<ahl_segment> segments;
          if (found != inst.edges->by_shape.end()) {
            EDGE* source = found->second;
            pieces(ed, s_->occlusion, inst.edges->smooth.count(key) > 0, source->sense() == REVERSED, segments);
            // An edge split into three pieces gives three results on the same EDGE, each with its
            // own intervals.
            made.push_back(new AHL_RESULT(inst.number, source, AHL_EDGE_RESULT, std::move(segments)));
          } else if (outline && !BRep_Tool::Degenerated(piece)) {
            // The copy gives the result an edge of its own, apart from the algorithm's data.
            // BuildCurve3d then supplies the 3d curve that the intervals are parameters of, before
            // the model edge is made.
            TopoDS_Edge own = TopoDS::Edge(BRepBuilderAPI_Copy(piece).Shape());
            own.Orientation(TopAbs_FORWARD);
            BRepLib::BuildCurve3d(own);
            EDGE* edge = make_edge_wire_body(own);
            pieces(ed, s_->occlusion, false, edge->sense() == REVERSED, segments);
            made.push_back(
                new AHL_RESULT(inst.number, edge, AHL_OUTLINE_RESULT, std::move(segments), edge->owning_body()));
          }
        }
      }
    });
  });
}

outcome AHL::get_hidden_line_results(ENTITY_LIST& results) {
  return api_call("AHL::get_hidden_line_results", bb_none, [&] {
    for (AHL_RESULT* r : s_->results) results.add(r);
    // Cleared without losing the results: they now belong to the caller, and a second call adds
    // nothing.
    s_->results.clear();
  });
}

namespace standin::kernel::test {

// Applies to the next computation, whichever AHL runs it. A nonzero error number wins and the
// given results are thrown away; calling again before that computation replaces the script.
void script_next_hidden_line(int error_number, std::vector<scripted_hidden_line> results) {
  kernel_test_state& s = standin_kernel_state();
  s.hidden_line_scripted = true;
  s.hidden_line_error = error_number;
  s.hidden_line_results = std::move(results);
}

}  // namespace standin::kernel::test
