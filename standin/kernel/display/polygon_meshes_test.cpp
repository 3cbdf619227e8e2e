// Polygon meshes from the faceter: vertices with normals and surface
// parameters, faceting of lumps, shells and faces, refinement settings read
// back, and interrupt polling per face and per polygon.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/api.h"
#include "kernel/construct.h"
#include "kernel/faceter.h"
#include "kernel/frame.h"
#include "kernel/surfaces.h"
#include "kernel/topology.h"
#include "standin/kernel/model/testing.h"
#include "standin/kernel/display/testing_faceter.h"

namespace {

// Collects the mesh of every face it is given.
class Collector : public POLYGON_POINT_MESH_MANAGER {
 public:
  // The base manager's destructor deletes only an unfinished polygon, so the collected meshes are
  // deleted here.
  ~Collector() override {
    for (POLYGON_POINT_MESH* m : meshes) delete m;
  }
  // The base call comes first because it creates the mesh that is then recorded. Both lists grow
  // together, so faces[i] belongs to meshes[i], even for a face that is aborted later.
  void begin_mesh_output(ENTITY* face, ENTITY* app_ref, VERTEX_TEMPLATE* format) override {
    POLYGON_POINT_MESH_MANAGER::begin_mesh_output(face, app_ref, format);
    faces.push_back(static_cast<FACE*>(face));
    meshes.push_back(get_mesh());
  }
  std::vector<FACE*> faces;
  std::vector<POLYGON_POINT_MESH*> meshes;
};

class PolygonMeshes : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::kernel::test::reset();
    const int tokens[] = {0, 1, kSurfaceParametersToken};
    ASSERT_TRUE(api_create_vertex_template(3, tokens, tmpl_).ok());
    // The fixture holds its own reference, so the template outlives its time as the default and
    // can still be used by the tests until TearDown releases it.
    tmpl_->add_ref();
    ASSERT_TRUE(api_set_default_vertex_template(tmpl_).ok());
    ASSERT_TRUE(api_set_mesh_manager(&collector_).ok());
  }
  // The global settings are cleared first, so that the kernel no longer refers to collector_ or
  // the template when they go away. The bodies are deleted before the state is reset.
  void TearDown() override {
    api_set_mesh_manager(nullptr);
    api_set_default_vertex_template(nullptr);
    api_set_default_refinement(nullptr);
    tmpl_->remove_ref();
    for (BODY* b : bodies_) api_del_entity(b);
    standin::kernel::test::reset();
    delete_all_delta_states(get_default_stream(true), 0);
  }
  // Registers the body for deletion in TearDown, so tests need no cleanup of their own and must
  // not delete a kept body.
  BODY* keep(BODY* b) {
    bodies_.push_back(b);
    return b;
  }
  BODY* cuboid(double x, double y, double z) {
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_cuboid(x, y, z, b).ok());
    return keep(b);
  }
  BODY* cylinder(double h, double r) {
    BODY* b = nullptr;
    // Equal radii at base and top make the frustum a cylinder.
    EXPECT_TRUE(api_make_frustum(h, r, r, r, b).ok());
    return keep(b);
  }
  // Sums the cross products of a fan of triangles around point 0 and halves the length. A unit
  // square gives two vectors of length 1 in the same direction, so 2 / 2 = 1. This holds for
  // planar polygons; fewer than three points give 0.
  static double area(const POLYGON* p) {
    vector sum(0, 0, 0);
    for (int i = 1; i + 1 < p->point_count(); ++i)
      sum = sum + ((p->point(i) - p->point(0)) * (p->point(i + 1) - p->point(0)));
    return sum.len() / 2;
  }

  Collector collector_;
  VERTEX_TEMPLATE* tmpl_ = nullptr;

 private:
  std::vector<BODY*> bodies_;
};

TEST_F(PolygonMeshes, EveryVertexCarriesItsNormalAndParametersThatEvaluateToItsPoint) {
  BODY* body = cylinder(10, 3);
  ASSERT_TRUE(api_facet_entity(body).ok());
  // One curved side and two flat ends.
  ASSERT_EQ(collector_.meshes.size(), 3u);
  for (size_t f = 0; f < collector_.faces.size(); ++f) {
    const surface& s = collector_.faces[f]->geometry()->equation();
    const bool reversed = collector_.faces[f]->sense() == REVERSED;
    ASSERT_GT(collector_.meshes[f]->polygon_count(), 0);
    for (POLYGON* p = collector_.meshes[f]->first_polygon(); p; p = p->next())
      for (int i = 0; i < p->point_count(); ++i) {
        const POLYGON_VERTEX* v = p->vertex(i);
        const unit_vector* n = v->normal(tmpl_);
        ASSERT_NE(n, nullptr);
        double uv[2] = {};
        ASSERT_TRUE(v->get_parameter_data(tmpl_, kSurfaceParametersToken, uv));
        // Ties the parameters to the point: evaluating the surface at them must lead back to the
        // vertex.
        EXPECT_LT((s.eval_position(par_pos(uv[0], uv[1])) - v->point()).len(), 1e-6);
        unit_vector expected = s.eval_normal(par_pos(uv[0], uv[1]));
        // The surface's own normal ignores the face's sense, so the sign is flipped for a reversed
        // face. The dot product of two unit vectors is 1 only when they agree.
        const double along = (*n % expected) * (reversed ? -1 : 1);
        EXPECT_NEAR(along, 1.0, 1e-6);
      }
  }
}

// Every node of a faceted sphere, the two poles included, carries the
// sphere's outward normal, whatever the radius; a reversed sphere's face
// points inward at every node.
TEST_F(PolygonMeshes, SphereNormalsPointOutwardAtEveryNodeAndAtBothPoles) {
  const struct {
    double radius;
    bool reversed;
  } cases[] = {{0.5, false}, {3, false}, {7, false}, {100, false}, {3, true}, {7, true}};
  for (const auto& c : cases) {
    const double radius = c.radius;
    SCOPED_TRACE(testing::Message() << "radius " << radius << (c.reversed ? ", reversed" : ""));
    // A new collector for each case, so meshes[0] is this sphere's single face.
    Collector fresh;
    ASSERT_TRUE(api_set_mesh_manager(&fresh).ok());
    BODY* ball = nullptr;
    ASSERT_TRUE(api_make_sphere(radius, ball).ok());
    keep(ball);
    if (c.reversed) {
      ASSERT_TRUE(api_reverse_body(ball).ok());
    }
    ASSERT_TRUE(api_facet_entity(ball).ok());
    ASSERT_EQ(fresh.meshes.size(), 1u);
    int at_top = 0, at_bottom = 0;
    for (POLYGON* p = fresh.meshes[0]->first_polygon(); p; p = p->next())
      for (int i = 0; i < p->point_count(); ++i) {
        const POLYGON_VERTEX* v = p->vertex(i);
        const position& at = v->point();
        const vector radial = at - position(0, 0, 0);
        // The tolerance grows with the radius: 1e-4 at radius 100, 5e-7 at radius 0.5.
        ASSERT_NEAR(radial.len(), radius, 1e-6 * radius);
        const unit_vector* n = v->normal(tmpl_);
        ASSERT_NE(n, nullptr);
        const double along = (*n % normalise(radial)) * (c.reversed ? -1 : 1);
        // Counts visits, not nodes, since a pole is met again in each polygon that uses it. The
        // checks after the loop therefore ask only for more than zero, which proves that the
        // normals at the poles were tested at all.
        if (std::fabs(at.z() - radius) < 1e-9 * radius) ++at_top;
        if (std::fabs(at.z() + radius) < 1e-9 * radius) ++at_bottom;
        EXPECT_NEAR(along, 1.0, 1e-6) << "at (" << at.x() << ", " << at.y() << ", " << at.z() << ")";
      }
    EXPECT_GT(at_top, 0) << "the top pole is a node";
    EXPECT_GT(at_bottom, 0) << "the bottom pole is a node";
  }
}

TEST_F(PolygonMeshes, AVertexWithoutTheTemplatesTokenGivesNoData) {
  POLYGON_VERTEX bare(position(1, 2, 3));
  // The value 7 is a marker: a refused call must leave the array as it was.
  double uv[2] = {7, 7};
  EXPECT_EQ(bare.normal(tmpl_), nullptr);
  EXPECT_FALSE(bare.get_parameter_data(tmpl_, kSurfaceParametersToken, uv));
  EXPECT_EQ(uv[0], 7);
  POLYGON_VERTEX full(position(1, 2, 3));
  full.set_parameters(par_pos(0.5, 0.25));
  VERTEX_TEMPLATE* plain = nullptr;
  // A template with no tokens: the vertex has parameters, but the template does not ask for them.
  ASSERT_TRUE(api_create_vertex_template(0, nullptr, plain).ok());
  plain->add_ref();
  EXPECT_FALSE(full.get_parameter_data(plain, kSurfaceParametersToken, uv)) << "template without token 5";
  EXPECT_FALSE(full.get_parameter_data(nullptr, kSurfaceParametersToken, uv));
  EXPECT_TRUE(full.get_parameter_data(tmpl_, kSurfaceParametersToken, uv));
  EXPECT_EQ(uv[1], 0.25);
  plain->remove_ref();
}

// A lump and a shell both reach all six faces, so their area is 2 * (24 + 32 + 48) = 208. A single
// face has the expected area -1, meaning that it is checked against the three possible sizes
// instead.
TEST_F(PolygonMeshes, LumpsShellsAndFacesAreFacetedFaceByFaceWithTheirArea) {
  BODY* body = cuboid(4, 6, 8);
  LUMP* lump = body->lump();
  SHELL* shell = lump->shell();
  FACE* face = shell->first_face();
  struct Case {
    ENTITY* entity;
    size_t faces;
    double area;
  } cases[] = {{lump, 6, 2 * (24 + 32 + 48)}, {shell, 6, 2 * (24 + 32 + 48)}, {face, 1, -1}};
  for (const Case& c : cases) {
    Collector fresh;
    ASSERT_TRUE(api_set_mesh_manager(&fresh).ok());
    ASSERT_TRUE(api_facet_entity(c.entity).ok());
    ASSERT_EQ(fresh.faces.size(), c.faces);
    double total = 0;
    for (POLYGON_POINT_MESH* m : fresh.meshes)
      for (POLYGON* p = m->first_polygon(); p; p = p->next()) total += area(p);
    if (c.area > 0) {
      EXPECT_NEAR(total, c.area, 1e-9);
    } else {
      // Which side comes first is left open, so the total is rounded and must be both close to
      // that integer and one of the three products.
      const double side = std::round(total);  // one face: 4 x 6, 6 x 8 or 4 x 8
      EXPECT_NEAR(total, side, 1e-9);
      EXPECT_TRUE(side == 24 || side == 32 || side == 48) << total;
    }
  }
  EXPECT_FALSE(api_facet_entity(face->loop()).ok()) << "a loop is no faceted entity";
}

TEST_F(PolygonMeshes, AnAbortedFaceLeavesAnEmptyMeshAndTheRunGoesOn) {
  BODY* body = cuboid(1, 2, 3);
  standin::kernel::test::abort_face_after_counts(2);
  ASSERT_TRUE(api_facet_entity(body).ok());
  ASSERT_EQ(collector_.meshes.size(), 6u);
  // The aborted face still has its mesh, because begin_mesh_output had already made it, but
  // abort_mesh_output emptied it. The other rectangles have two triangles each.
  for (size_t f = 0; f < 6; ++f) EXPECT_EQ(collector_.meshes[f]->polygon_count(), f == 2 ? 0 : 2) << f;
}

TEST_F(PolygonMeshes, RefinementSettingsAreKeptAndReadBack) {
  REFINEMENT* r = nullptr;
  ASSERT_TRUE(api_create_refinement(r).ok());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->use_count(), 0);
  // Each setting gets a different value, so a getter that reads the wrong field is noticed.
  r->set_silhouette_tol(1.5);
  r->set_pixel_area_tol(2.5);
  r->set_flatness_tol(3.5);
  r->set_adjust_mode(4);
  r->set_surf_mode(5);
  r->set_grading_mode(6);
  r->set_postcheck_mode(7);
  r->set_max_grid_lines(512);
  EXPECT_EQ(r->get_silhouette_tol(), 1.5);
  EXPECT_EQ(r->get_pixel_area_tol(), 2.5);
  EXPECT_EQ(r->get_flatness_tol(), 3.5);
  EXPECT_EQ(r->get_adjust_mode(), 4);
  EXPECT_EQ(r->get_surf_mode(), 5);
  EXPECT_EQ(r->get_grading_mode(), 6);
  EXPECT_EQ(r->get_postcheck_mode(), 7);
  EXPECT_EQ(r->get_max_grid_lines(), 512);

  BODY* body = cuboid(1, 1, 1);
  ASSERT_TRUE(api_set_entity_refinement(body, r, true).ok());
  REFINEMENT* got = nullptr;
  ASSERT_TRUE(api_get_entity_refinement(body, got).ok());
  EXPECT_EQ(got, r);
  EXPECT_FALSE(api_get_entity_refinement(body, got, 1).ok()) << "only surface mode 0 is kept";
  EXPECT_FALSE(api_get_default_refinement(got, 2).ok());
  EXPECT_FALSE(api_set_entity_refinement(body->lump(), r).ok()) << "a lump holds no settings";
  EXPECT_FALSE(api_get_entity_refinement(nullptr, got).ok());
  ASSERT_TRUE(api_set_default_refinement(r).ok());
  ASSERT_TRUE(api_get_default_refinement(got).ok());
  EXPECT_EQ(got, r);
  // One use by the body and one as the default. Taking it off the body below leaves the default's
  // use alone.
  EXPECT_EQ(r->use_count(), 2);
  MESH_MANAGER* mm = nullptr;
  ASSERT_TRUE(api_get_mesh_manager(mm).ok());
  EXPECT_EQ(mm, &collector_);
  ASSERT_TRUE(api_set_entity_refinement(body, nullptr, true).ok());
  EXPECT_EQ(r->use_count(), 1);
}

int gPolls = 0;
// Zero means never raise: the counter is incremented before the comparison, so the first poll
// already compares 1.
int gRaiseAt = 0;
void countPolls(const char*) {
  if (++gPolls == gRaiseAt) sys_error(get_baseutil_errorbase_errmod().message_code(12));
}

TEST_F(PolygonMeshes, TheInterruptCheckerRunsPerFaceAndPerPolygonAndEndsTheRun) {
  BODY* body = cuboid(2, 2, 2);
  gPolls = 0;
  gRaiseAt = 0;
  acis_interrupt_checker previous = set_acis_interrupt_checker(countPolls);
  ASSERT_TRUE(api_facet_entity(body).ok());
  int polygons = 0;
  for (POLYGON_POINT_MESH* m : collector_.meshes) polygons += m->polygon_count();
  EXPECT_EQ(polygons, 12);
  // One poll for each of 6 faces and 12 triangles makes at least 18; further polls are allowed.
  EXPECT_GE(gPolls, 6 + polygons);

  Collector broken;
  ASSERT_TRUE(api_set_mesh_manager(&broken).ok());
  gPolls = 0;
  // Ten lies below the 18 polls of a full run, so the error is raised partway through the body.
  gRaiseAt = 10;
  outcome r = api_facet_entity(body);
  // Restored before the checks, so that a failing expectation cannot leave the counting checker
  // installed.
  set_acis_interrupt_checker(previous);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.error_number(), get_baseutil_errorbase_errmod().message_code(12));
  // Exactly ten shows that nothing polled again after the error, and the face count below shows
  // that the remaining faces were not started.
  EXPECT_EQ(gPolls, 10);
  EXPECT_LT(broken.faces.size(), 6u);
}

}  // namespace
