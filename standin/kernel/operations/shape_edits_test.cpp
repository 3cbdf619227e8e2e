// Vertex moves and edge ranges change the body's shape, keep its entities
// and roll back with a failed frame.
#include <cstdio>
#include <vector>

#include "standin/kernel/model/kernel_fixture.h"

namespace {

// Checks a vertex move and an edge range set on a 2 by 2 by 2 cuboid in two places: on the live
// entities, and in the shape, read back through a save and restore. SetUp records the entity
// lists, one vertex with one of its edges, and the point and range they start with, and the tests
// compare with these after each edit. Entities of another body are found by their place in its
// lists, so the checks rely on those lists keeping their order.
class KernelShapeEdits : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    body_ = cuboid(2, 2, 2);
    body_face_edge_vert(body_, faces_, edges_, vertices_);
    vertex_ = static_cast<VERTEX*>(vertices_[0]);
    edge_ = vertex_->edge();
    // Kept by value, because the tests move this same APOINT and need the point as it was.
    original_point_ = vertex_->geometry()->coords();
    original_range_ = edge_->param_range();
  }
  void TearDown() override {
    api_del_entity(body_);
    KernelTest::TearDown();
  }

  // The body after a save and restore: what its shape holds.
  static BODY* round_trip(BODY* b) {
    // The temporary file goes away when it is closed. The rewind between writing and reading is
    // needed both to start at the front and because a C stream must be repositioned before it
    // changes direction. The caller owns the restored body and deletes it.
    FILE* f = std::tmpfile();
    ENTITY_LIST out, in;
    out.add(b);
    EXPECT_TRUE(api_save_entity_list(f, true, out).ok());
    std::rewind(f);
    EXPECT_TRUE(api_restore_entity_list(f, true, in).ok());
    std::fclose(f);
    return static_cast<BODY*>(in[0]);
  }
  // The vertex, its point and the edge range at the same places of another body.
  static VERTEX* vertex_in(BODY* b, int vertex) {
    ENTITY_LIST f, e, v;
    body_face_edge_vert(b, f, e, v);
    return static_cast<VERTEX*>(v[vertex]);
  }
  static position point_in(BODY* b, int vertex) { return vertex_in(b, vertex)->geometry()->coords(); }
  static interval range_in(BODY* b, int edge) {
    ENTITY_LIST f, e, v;
    body_face_edge_vert(b, f, e, v);
    return static_cast<EDGE*>(e[edge])->param_range();
  }
  // Compares pointers and not geometry, so a moved vertex still counts as the same entity. The
  // count check at the end catches lists that became shorter while their remaining entries match.
  bool same_entities() const {
    ENTITY_LIST f, e, v;
    body_face_edge_vert(body_, f, e, v);
    for (int i = 0; i < f.count(); ++i)
      if (f[i] != faces_[i]) return false;
    for (int i = 0; i < e.count(); ++i)
      if (e[i] != edges_[i]) return false;
    for (int i = 0; i < v.count(); ++i)
      if (v[i] != vertices_[i]) return false;
    return f.count() == faces_.count() && e.count() == edges_.count() && v.count() == vertices_.count();
  }

  BODY* body_ = nullptr;
  ENTITY_LIST faces_, edges_, vertices_;
  VERTEX* vertex_ = nullptr;
  EDGE* edge_ = nullptr;
  position original_point_;
  interval original_range_;
};

TEST_F(KernelShapeEdits, AMovedVertexIsMovedInTheShapeAndOnlyThere) {
  BODY* before = nullptr;
  {
    // Copied before the move, to show later that neither body's edit reaches the other.
    ENTITY* copy = nullptr;
    ASSERT_TRUE(api_copy_entity(body_, copy).ok());
    before = static_cast<BODY*>(copy);
  }
  const position moved(7, -3, 5);
  vertex_->geometry()->set_coords(moved);
  EXPECT_TRUE(same_point(vertex_->geometry()->coords(), moved));
  EXPECT_TRUE(same_entities());
  EXPECT_EQ(edge_->param_range().start_pt(), original_range_.start_pt()) << "the edge keeps its range";

  BODY* restored = round_trip(body_);
  EXPECT_TRUE(same_point(point_in(restored, 0), moved));
  api_del_entity(restored);
  // Editing the copy made before the move changes the copy only.
  VERTEX* copied = vertex_in(before, 0);
  // Were this the body's own vertex, the edit below would move the body under test and prove
  // nothing about sharing.
  ASSERT_NE(copied, vertex_);
  EXPECT_TRUE(same_point(copied->geometry()->coords(), original_point_)) << "the copy was made before the move";
  const position elsewhere(-4, 6, -8);
  copied->geometry()->set_coords(elsewhere);
  EXPECT_TRUE(same_point(point_in(before, 0), elsewhere));
  EXPECT_TRUE(same_point(vertex_->geometry()->coords(), moved));
  BODY* again = round_trip(body_);
  EXPECT_TRUE(same_point(point_in(again, 0), moved)) << "the body's shape keeps its own point";
  api_del_entity(again);
  api_del_entity(before);

  // A point of no vertex is only a value.
  APOINT loose(position(1, 2, 3));
  // With no vertex behind it, set_coords takes its other branch and stores the point without
  // looking for a body.
  loose.set_coords(moved);
  EXPECT_TRUE(same_point(loose.coords(), moved));
}

TEST_F(KernelShapeEdits, ARangeSetIsKeptByTheShape) {
  // Far outside an edge of length 2, so the values read back can only be the ones set here. Both
  // are whole numbers that a double holds exactly, which is why they are compared for equality.
  const interval wild(-3e9, 4e9);
  edge_->set_param_range(&wild);
  EXPECT_TRUE(same_entities());
  EXPECT_EQ(edge_->param_range().start_pt(), -3e9);
  BODY* restored = round_trip(body_);
  // The edge came from the vertex and may stand anywhere in the list; its place there finds its
  // counterpart in the restored body.
  int slot = edges_.lookup(edge_);
  EXPECT_EQ(range_in(restored, slot).start_pt(), -3e9);
  EXPECT_EQ(range_in(restored, slot).end_pt(), 4e9);
  api_del_entity(restored);
}

TEST_F(KernelShapeEdits, AFailedFrameTakesTheEditsBack) {
  const interval wild(-3e9, 4e9);
  // Midpoints of every edge, not just the edited one: a curve changed through a shared handle
  // would show up in them.
  std::vector<position> mids;
  for (int i = 0; i < edges_.count(); ++i) mids.push_back(static_cast<EDGE*>(edges_[i])->mid_pos());
  outcome r = kernel_frame(bb_normal, [&] {
    vertex_->geometry()->set_coords(position(7, -3, 5));
    edge_->set_param_range(&wild);
    // Raised after both edits have gone through, so the frame has finished work to take back and
    // not a half-made edit.
    sys_error(get_kernel_api_errmod().message_code(2));
  });
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(same_entities());
  EXPECT_TRUE(same_point(vertex_->geometry()->coords(), original_point_));
  EXPECT_EQ(edge_->param_range().start_pt(), original_range_.start_pt());
  EXPECT_EQ(edge_->param_range().end_pt(), original_range_.end_pt());
  // The curves the edited copy shared come back as they were.
  for (int i = 0; i < edges_.count(); ++i)
    EXPECT_TRUE(same_point(static_cast<EDGE*>(edges_[i])->mid_pos(), mids[i])) << "edge " << i;
  // The checks above read the entities; this one shows that the shape went back with them.
  BODY* restored = round_trip(body_);
  EXPECT_TRUE(same_point(point_in(restored, 0), original_point_));
  api_del_entity(restored);
}

}  // namespace
