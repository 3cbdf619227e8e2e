// Queries of faces and other entities in model coordinates: area and centroid
// of planar faces, face boxes, and a representative point of an entity.
#include <cmath>

#include "standin/kernel/model/kernel_fixture.h"

namespace {

const int kNull = get_kernel_api_errmod().message_code(1);
const int kInvalid = get_kernel_api_errmod().message_code(2);
const int kNotPlanar = get_kernel_topology_errmod().message_code(5);

class KernelFaceQueries : public KernelTest {
 protected:
  // The first face whose surface passes the test.
  template <class Test>
  static FACE* face_where(BODY* b, Test&& test) {
    ENTITY_LIST faces;
    EXPECT_TRUE(api_get_faces(b, faces).ok());
    for (int i = 0; i < faces.count(); ++i)
      if (test(static_cast<FACE*>(faces[i])->geometry())) return static_cast<FACE*>(faces[i]);
    return nullptr;
  }
  // The planar face of b whose plane (body coordinates) is z = height.
  static FACE* face_at_z(BODY* b, double height) {
    return face_where(b, [&](SURFACE* s) {
      auto* p = dynamic_cast<PLANE*>(s);
      return p && biparallel(p->normal(), vector(0, 0, 1)) && std::fabs(p->root_point().z() - height) < 1e-9;
    });
  }
  static FACE* cone_face(BODY* b) {
    return face_where(b, [](SURFACE* s) { return is_CONE(s); });
  }
  static BODY* cylinder(double height, double radius) {
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_frustum(height, radius, radius, radius, b).ok());
    return b;
  }
  // A 4 x 4 x 2 box with a hole of radius 1 through it, centred at (dx, 0).
  static BODY* box_with_hole(double dx) {
    BODY* b = cuboid(4, 4, 2);
    EXPECT_TRUE(api_subtract(moved(cylinder(4, 1), dx, 0, 0), b).ok());
    return b;
  }
};

TEST_F(KernelFaceQueries, PlanarFacesGiveAreaAndCentroidInModelSpace) {
  BODY* box = moved(cuboid(2, 3, 4), 10, 0, 0);
  double area = 0, accuracy = -1;
  position centroid;
  ASSERT_TRUE(api_planar_face_pr(face_at_z(box, 2), 0.001, area, centroid, accuracy).ok());
  EXPECT_NEAR(area, 6, 1e-9);
  EXPECT_TRUE(same_point(centroid, position(10, 0, 2), 1e-9));
  EXPECT_GE(accuracy, 0);
  EXPECT_LE(accuracy, 0.001);

  // A hole off the centre: the centroid moves away from it.
  BODY* holed = box_with_hole(1);
  ASSERT_TRUE(api_planar_face_pr(face_at_z(holed, 1), 1e-6, area, centroid, accuracy).ok());
  EXPECT_NEAR(area, 16 - M_PI, 1e-9);
  EXPECT_TRUE(same_point(centroid, position(-M_PI / (16 - M_PI), 0, 1), 1e-9));
  for (BODY* b : {box, holed}) api_del_entity(b);
}

// A face's area is taken in model space, with the body's scaling, as a
// planar face's properties are.
TEST_F(KernelFaceQueries, AFaceAreaFollowsTheBodyTransform) {
  BODY* box = cuboid(2, 3, 4);
  ASSERT_TRUE(api_apply_transf(box, Yvk::scale_transf(2)).ok());
  ASSERT_NE(box->transform(), nullptr);
  FACE* top = face_at_z(box, 2);  // in the body's own coordinates
  ASSERT_NE(top, nullptr);
  double area = 0, achieved = 0, planar = 0, accuracy = 0;
  position centroid;
  ASSERT_TRUE(api_ent_area(top, 1e-6, area, achieved).ok());
  ASSERT_TRUE(api_planar_face_pr(top, 1e-6, planar, centroid, accuracy).ok());
  EXPECT_NEAR(area, 24, 1e-9);
  EXPECT_NEAR(planar, area, 1e-9);
  api_del_entity(box);
}

TEST_F(KernelFaceQueries, PlanarFacePropertiesRefuseOtherEntities) {
  BODY* cyl = cylinder(2, 1);
  double area = 0, accuracy = 0;
  position centroid;
  FACE* side = cone_face(cyl);
  ASSERT_NE(side, nullptr);
  FACE* top = face_at_z(cyl, 1);
  ASSERT_NE(top, nullptr);
  EDGE* edge = top->loop()->start()->edge();
  struct row {
    const char* name;
    const FACE* face;
    double accuracy;
    int error;
  } rows[] = {
      {"null face", nullptr, 0.001, kNull},
      {"not a face", reinterpret_cast<const FACE*>(edge), 0.001, kInvalid},
      {"cylindrical face", side, 0.001, kNotPlanar},
      {"no accuracy", top, 0, kInvalid},
      {"accuracy not a number", top, std::nan(""), kInvalid},
  };
  for (const row& r : rows) {
    outcome o = api_planar_face_pr(r.face, r.accuracy, area, centroid, accuracy);
    EXPECT_EQ(o.error_number(), r.error) << r.name;
  }
  standin::kernel::test::fail_next_call("api_planar_face_pr", kInvalid);
  EXPECT_EQ(api_planar_face_pr(top, 0.001, area, centroid, accuracy).error_number(), kInvalid);
  ASSERT_TRUE(api_planar_face_pr(top, 0.001, area, centroid, accuracy).ok());
  EXPECT_NEAR(area, M_PI, 1e-9);
  api_del_entity(cyl);
}

TEST_F(KernelFaceQueries, FaceBoxesAreTightInModelSpace) {
  // A 2 x 2 x 2 box turned an eighth of a turn about z, then moved: its top
  // face spans sqrt 2 each way from (5, 0).
  BODY* box = cuboid(2, 2, 2);
  ASSERT_TRUE(api_apply_transf(box, Yvk::rotate_transf(M_PI / 4, vector(0, 0, 1))).ok());
  moved(box, 5, 0, 0);
  const Yvk::box b = get_face_box(face_at_z(box, 1));
  ASSERT_FALSE(b.empty());
  const double r = std::sqrt(2.0);
  EXPECT_TRUE(same_point(b.low(), position(5 - r, -r, 1), 1e-7));
  EXPECT_TRUE(same_point(b.high(), position(5 + r, r, 1), 1e-7));

  // A curved face's box holds its surface, not just its edges.
  BODY* cyl = cylinder(2, 1);
  const Yvk::box side = get_face_box(cone_face(cyl));
  EXPECT_TRUE(same_point(side.low(), position(-1, -1, -1), 1e-7));
  EXPECT_TRUE(same_point(side.high(), position(1, 1, 1), 1e-7));

  EXPECT_TRUE(get_face_box(nullptr).empty());
  for (BODY* x : {box, cyl}) api_del_entity(x);
}

TEST_F(KernelFaceQueries, SignaturePointsLieOnTheirEntity) {
  entity_signature signature;
  position p;

  // The side of a cylinder moved up by 5.
  BODY* cyl = moved(cylinder(2, 1), 0, 0, 5);
  ASSERT_EQ(signature.createEntitySignature(cone_face(cyl), p, true), 1);
  EXPECT_NEAR(std::hypot(p.x(), p.y()), 1, 1e-9);
  EXPECT_GT(p.z(), 4);
  EXPECT_LT(p.z(), 6);

  // A face whose parameter box is centred in its hole.
  BODY* holed = box_with_hole(0);
  for (bool inside : {true, false}) {
    ASSERT_EQ(signature.createEntitySignature(face_at_z(holed, 1), p, inside), 1);
    EXPECT_NEAR(p.z(), 1, 1e-12);
    EXPECT_GT(std::hypot(p.x(), p.y()), 1 + (inside ? 1e-6 : -1e-7));
    EXPECT_LE(std::fabs(p.x()), 2);
    EXPECT_LE(std::fabs(p.y()), 2);
  }

  // An edge gives its mid point, a vertex its position, both in model space.
  EDGE* edge = face_at_z(cyl, 1)->loop()->start()->edge();
  ASSERT_EQ(signature.createEntitySignature(edge, p, true), 1);
  EXPECT_TRUE(same_point(p, edge->mid_pos() + vector(0, 0, 5)));
  EXPECT_NEAR(p.z(), 6, 1e-12);
  VERTEX* vertex = edge->start();
  ASSERT_EQ(signature.createEntitySignature(vertex, p, false), 1);
  EXPECT_TRUE(same_point(p, vertex->geometry()->coords() + vector(0, 0, 5)));

  // Nothing for other entities; the point stays.
  p = position(7, 7, 7);
  EXPECT_EQ(signature.createEntitySignature(nullptr, p, true), 0);
  EXPECT_EQ(signature.createEntitySignature(cyl, p, true), 0);
  EXPECT_TRUE(same_point(p, position(7, 7, 7)));
  for (BODY* b : {cyl, holed}) api_del_entity(b);
}

}  // namespace
