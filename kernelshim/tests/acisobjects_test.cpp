// Kernel-heap objects made and freed through the adapter. Whole chains and
// owned parts must go: the test build's leak checker catches what stays.
#include "kernelshim/acisobjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "kernel/api.h"
#include "standin/kernel/model/testing.h"

namespace {

// Checks that kernel objects made through the adapter keep the values they were given, come back
// as null when the heap refuses a block, and free what they own. The fixture resets the kernel and
// builds a cuboid whose faces and edges the tests draw on. Allocation failures are staged by
// installing heap callbacks around a single call and taking them out before the results are
// checked, so the rest of the test and the teardown do not run on a refusing heap. The granting
// heap counts in two globals, which its test must set first.
class ShimAcisObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::kernel::test::reset();
    ASSERT_TRUE(api_make_cuboid(2, 2, 2, body_).ok());
    body_face_edge_vert(body_, faces_, edges_, vertices_);
  }
  void TearDown() override {
    // The body goes while the kernel state that made it still exists; then the recorded history is
    // deleted, and only after that is the kernel reset.
    api_del_entity(body_);
    delete_all_delta_states(get_default_stream(true), 0);
    standin::kernel::test::reset();
  }
  const surface& top() const {
    for (int i = 0; i < faces_.count(); ++i) {
      SURFACE* s = static_cast<FACE*>(faces_[i])->geometry();
      // The cuboid's top lies at z = 1, so a root point above 0.5 picks that face.
      if (is_PLANE(s) && static_cast<PLANE*>(s)->root_point().z() > 0.5) return s->equation();
    }
    // A reference cannot be null, so a missing face ends the test by an exception.
    throw std::runtime_error("no top face");
  }
  EDGE* edge(int i) const { return static_cast<EDGE*>(edges_[i]); }
  static DELTA_STATE* current_ds() { return get_default_stream(true)->get_current_ds(); }

  BODY* body_ = nullptr;
  ENTITY_LIST faces_, edges_, vertices_;
};

// A host heap that refuses every block.
void* no_heap() { return reinterpret_cast<void*>(1); }
// The heap handle is the number 1, not a block, so there is nothing to release.
void no_destroy(void*) {}
void* refuse(void*, size_t) { return nullptr; }
void no_free(void*, void*) {}
void* no_realloc(void*, void*, size_t) { return nullptr; }
size_t no_size(void*, const void*) { return 0; }

// A host heap that gives the next gGrants blocks from the C heap and refuses
// the rest; gGiven counts the blocks it has given and not had back.
int gGrants = 0;
int gGiven = 0;
void* granting(void*, size_t size) {
  // With gGrants at 1 the first request is served and leaves 0; the second gets null.
  if (gGrants == 0) return nullptr;
  --gGrants;
  ++gGiven;
  return std::malloc(size);
}
void give_back(void*, void* block) {
  --gGiven;
  std::free(block);
}

// Two straight curves over the top face: its 3d fit and its parameter curve.
struct curve_pair {
  bs3_curve fit;
  bs2_curve param;
};
curve_pair curves_on(const surface& on) {
  // Degree 1 with two points: parameter 0 gives uv (0, 0), 1 gives (0.5, 0.5) and 0.5 gives (0.25,
  // 0.25).
  static const double knots[] = {0, 0, 1, 1};
  static const par_pos uv[] = {{0, 0}, {0.5, 0.5}};
  // The 3d points are the surface's values at the same uv pairs, so both curves follow one path on
  // the flat top.
  const position xyz[] = {on.eval_position(uv[0]), on.eval_position(uv[1])};
  return {bs3_curve_from_ctrlpts(1, 2, xyz, nullptr, 4, knots), bs2_curve_from_ctrlpts(1, 2, uv, nullptr, 4, knots)};
}

TEST_F(ShimAcisObjects, EdgeRelationsRelateTwoEdgesAndAreLostAsEntities) {
  edge_entity_rel* rel = acisNewEdgeEntityRel(edge(0), edge(1));
  ASSERT_NE(rel, nullptr);
  EXPECT_EQ(rel->first_edge(), edge(0));
  EXPECT_EQ(rel->second_edge(), edge(1));
  EXPECT_EQ(rel->identity(1), EDGE_ENTITY_REL_TYPE);
  EXPECT_EQ(rel->identity(0), EDGE_ENTITY_REL_TYPE);
  EXPECT_EQ(rel->identity(-1), ENTITY_TYPE);
  acisLoseEdgeEntityRel(rel);  // outside a frame: gone at once
  acisLoseEdgeEntityRel(nullptr);

  // Made and lost inside frames: each is a bulletin, the relation goes with the state.
  edge_entity_rel* kept = nullptr;
  ASSERT_TRUE(kernel_frame(bb_normal, [&] { kept = acisNewEdgeEntityRel(edge(2), edge(3)); }).ok());
  // Lost inside a frame, the relation stays in memory for its delete bulletin, which is why kept
  // can still be read on the next line.
  ASSERT_TRUE(kernel_frame(bb_normal, [&] { acisLoseEdgeEntityRel(kept); }).ok());
  EXPECT_TRUE(kept->is_lost());
  // A failed frame takes its relation back.
  outcome r = kernel_frame(bb_normal, [&] {
    acisNewEdgeEntityRel(edge(4), edge(5));
    // The error ends the frame after the relation was made, so there is something to take back.
    sys_error(get_kernel_api_errmod().message_code(2));
  });
  EXPECT_FALSE(r.ok());
}

TEST_F(ShimAcisObjects, AnEdgeRelationThatCannotBeAllocatedIsNull) {
  initialize_heap_callbacks(no_heap, no_destroy, refuse, no_free, no_realloc, no_size);
  edge_entity_rel* rel = acisNewEdgeEntityRel(edge(0), edge(1));
  initialize_heap_callbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(rel, nullptr);
}

TEST_F(ShimAcisObjects, OffsetSurfacesAreMadeAndDeletedHere) {
  const par_box limits(interval(0, 1), interval(-1, 0));
  off_spl_sur* lifted = acisNewOffSplSur(top(), 0.25, &limits);
  EXPECT_EQ(lifted->offset_distance(), 0.25);
  EXPECT_EQ(lifted->param_range().v_range().start_pt(), -1);
  // z may be 1.25 or 0.75: the distance from the top is checked, not the side, which depends on
  // the direction of the plane's normal.
  EXPECT_NEAR(std::fabs(lifted->eval_position(par_pos(0.5, -0.5)).z() - 1), 0.25, 1e-12);
  surface* copy = lifted->make_copy();
  acisDeleteSurface(lifted);
  // The copy is a separate object, so each of the two needs its own delete.
  acisDeleteSurface(copy);
  acisDeleteSurface(nullptr);
}

TEST_F(ShimAcisObjects, AnOffsetSurfaceThatCannotBeAllocatedIsNull) {
  const surface& on = top();  // made before the heap refuses
  initialize_heap_callbacks(no_heap, no_destroy, refuse, no_free, no_realloc, no_size);
  off_spl_sur* lifted = acisNewOffSplSur(on, 0.25, nullptr);
  initialize_heap_callbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(lifted, nullptr);
  acisDeleteSurface(lifted);
}

// The leak checker and the address checker see whether the curves are freed
// exactly once.
TEST_F(ShimAcisObjects, ACurveOnASurfaceThatCannotBeAllocatedIsNullAndFreesItsCurves) {
  const surface& on = top();
  // Both curves are made while the heap still works. The failing call takes them over all the
  // same, so the test must not free them.
  const curve_pair curves = curves_on(on);
  initialize_heap_callbacks(no_heap, no_destroy, refuse, no_free, no_realloc, no_size);
  par_int_cur* on_top = acisNewParIntCur(curves.fit, 1e-5, on, curves.param, 0);
  initialize_heap_callbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(on_top, nullptr);
}

TEST_F(ShimAcisObjects, ACurveWhoseSurfaceCopyCannotBeAllocatedIsNullAndFreesAllItHad) {
  const surface& on = top();
  const curve_pair curves = curves_on(on);
  gGrants = 1;  // the curve's own block, not its copy of the surface
  gGiven = 0;
  initialize_heap_callbacks(no_heap, no_destroy, granting, give_back, no_realloc, no_size);
  par_int_cur* on_top = acisNewParIntCur(curves.fit, 1e-5, on, curves.param, 0);
  initialize_heap_callbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(on_top, nullptr);
  EXPECT_EQ(gGrants, 0) << "the curve's block was asked for";
  // Granting the block counted 1 and its return brings the count to 0; a block still held would
  // leave 1.
  EXPECT_EQ(gGiven, 0) << "the curve's block went back to the host";
}

TEST_F(ShimAcisObjects, CurvesOnSurfacesOwnTheirCurvesAndSurface) {
  const double knots[] = {0, 0, 1, 1};
  const par_pos uv[] = {{0, 0}, {0.5, 0.5}};
  const position xyz[] = {top().eval_position(uv[0]), top().eval_position(uv[1])};
  par_int_cur* on_top = acisNewParIntCur(bs3_curve_from_ctrlpts(1, 2, xyz, nullptr, 4, knots), 1e-5, top(),
                                         bs2_curve_from_ctrlpts(1, 2, uv, nullptr, 4, knots), 0);
  EXPECT_EQ(on_top->fitol(), 1e-5);
  EXPECT_TRUE(same_point(on_top->eval_position(1), xyz[1]));
  // An intcurve over it takes it; deleting the curve frees all of it.
  curve* cur = new intcurve(on_top);
  // Halfway along, the point on the 3d curve must equal the surface's point at the uv pair that
  // the parameter curve gives.
  EXPECT_TRUE(same_point(cur->eval_position(0.5), on_top->surf().eval_position(on_top->eval_param(0.5))));
  acisDeleteCurve(cur);
  acisDeleteCurve(nullptr);
  acisDeleteCurve(new straight(position(), unit_vector(1, 0, 0)));
}

TEST_F(ShimAcisObjects, IntersectionChainsAreFreedWholeAndNulled) {
  curve_curve_int* cci = nullptr;
  surf_surf_int* ssi = nullptr;
  curve_surf_int* csi = nullptr;
  curve_irregularities* irr = nullptr;
  for (int i = 0; i < 3; ++i) {
    // Each new node points at the one before, so after three rounds the head is i = 2 and
    // next->next is i = 0, whose param2 is 0.
    cci = new curve_curve_int(cci, position(i, 0, 0), i, -i);
    ssi = new surf_surf_int(new straight(position(0, 0, i), unit_vector(1, 0, 0)), 0, 1, ssi);
    csi = new curve_surf_int(csi, position(0, i, 0), i, par_pos(i, i));
    irr = new curve_irregularities(irr, 0.25 * i, 1);
  }
  EXPECT_EQ(cci->next->next->param2, 0);
  acisDeleteCurveCurveInt(cci);
  acisDeleteSurfSurfInt(ssi);
  acisDeleteCurveSurfInt(csi);
  acisDeleteCurveIrregularities(irr);
  // These three delete functions set the caller's pointer to null. That is not expected of
  // acisDeleteCurveSurfInt, so csi must not be used again and a literal nullptr is passed below.
  EXPECT_EQ(cci, nullptr);
  EXPECT_EQ(ssi, nullptr);
  EXPECT_EQ(irr, nullptr);
  // Null chains are nothing to free.
  acisDeleteCurveCurveInt(cci);
  acisDeleteSurfSurfInt(ssi);
  acisDeleteCurveSurfInt(nullptr);
  acisDeleteCurveIrregularities(irr);
}

TEST_F(ShimAcisObjects, MeshesFreeTheirPolygonsAndReferencesKeepTheirValue) {
  auto* mesh = new POLYGON_POINT_MESH;
  for (int i = 0; i < 3; ++i) {
    auto* p = new POLYGON;
    p->add_point(position(0, 0, i));
    p->add_point(position(1, 0, i));
    p->add_point(position(0, 1, i));
    mesh->add_polygon(p);
  }
  // A null polygon is ignored, so the count stays 3.
  mesh->add_polygon(nullptr);
  EXPECT_EQ(mesh->polygon_count(), 3);
  EXPECT_EQ(mesh->first_polygon()->next()->next()->point(2).y(), 1);
  POLYGON_POINT_MESH* const was = mesh;
  acisDeletePolygonPointMesh(mesh);
  // Unlike the chain pointers, mesh keeps its old address. Only the address is compared, as the
  // object is gone.
  EXPECT_EQ(mesh, was);

  POLYGON* single = new POLYGON;
  single->add_point(position(1, 2, 3));
  POLYGON* const single_was = single;
  acisDeletePolygon(single);
  EXPECT_EQ(single, single_was);
  POLYGON_POINT_MESH* no_mesh = nullptr;
  POLYGON* no_polygon = nullptr;
  acisDeletePolygonPointMesh(no_mesh);
  acisDeletePolygon(no_polygon);
  EXPECT_EQ(no_mesh, nullptr);
}

TEST_F(ShimAcisObjects, SessionStatesEmptyTheirRingAndGo) {
  int a = 1, b = 2, c = 3;
  auto* state = new SESSION_STATE;
  for (int* r : {&a, &b, &c}) state->add(r);
  // A null record is not added, so index 3 lies past the end and gives null.
  state->add(nullptr);
  EXPECT_EQ(state->count(), 3);
  EXPECT_EQ(state->record(0), &a);
  EXPECT_EQ(state->record(2), &c);
  EXPECT_EQ(state->record(3), nullptr);
  acisDeleteSessionState(state);
  acisDeleteSessionState(nullptr);
  // The records are locals, so deleting the state must leave them alone.
  EXPECT_EQ(a + b + c, 6) << "the records are not the ring's";
}

TEST_F(ShimAcisObjects, DeletedBulletinsLeaveTheirBoard) {
  edge_entity_rel* rel = nullptr;
  ASSERT_TRUE(kernel_frame(bb_normal, [&] { rel = acisNewEdgeEntityRel(edge(0), edge(1)); }).ok());
  ASSERT_TRUE(kernel_frame(bb_normal, [&] { acisLoseEdgeEntityRel(rel); }).ok());
  int before = 0;
  BULLETIN* loss = nullptr;
  // Counts the bulletins on all boards of the current state and picks the one that records the
  // loss of rel. Making and losing rel in two frames gives each its own bulletin.
  for (BULLETIN_BOARD* bb = current_ds()->bb(); bb; bb = bb->next())
    for (BULLETIN* b = bb->start_bulletin(); b; b = b->next(), ++before)
      if (b->type() == DELETE_BULLETIN && b->old_entity_ptr() == rel) loss = b;
  ASSERT_NE(loss, nullptr);
  acisDeleteBulletin(loss);  // the lost relation goes with it
  acisDeleteBulletin(nullptr);
  int after = 0;
  // Counts afresh from the boards, because loss is gone by now; exactly one bulletin may be
  // missing.
  for (BULLETIN_BOARD* bb = current_ds()->bb(); bb; bb = bb->next()) after += bb->bulletin_count();
  EXPECT_EQ(after, before - 1);
}

}  // namespace
