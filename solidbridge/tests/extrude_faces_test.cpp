// Faces of a host solid grown into bosses and pockets, along normals and
// along paths, combined with the solid.
#include <cmath>
#include <functional>

#include "host/db3dsolid.h"
#include "solidbridge/bodysubentids.h"
#include "solidbridge/modlBool.h"
#include "solidbridge/modlcopy.h"
#include "solidbridge/modllocalops.h"
#include "solidbridge/tests/kernel_bodies.h"
#include "standin/host/db/solids/testing_solid.h"

namespace {

// Extents of the test box along x, y and z. Its top face lies at z = c / 2 = 2, where the paths
// below begin.
constexpr double a = 2, b = 3, c = 4;
// Counts calls of the update hook and holds the answer it gives. Both are globals because the hook
// lambdas capture nothing, and SetUp resets them so that no test sees another's values.
int g_updates = 0;
int g_updateAnswer = 0;

class ExtrudeFaces : public StartedModelerTest {
 protected:
  void SetUp() override {
    StartedModelerTest::SetUp();
    standin::host::test::SolidEditHooks hooks;
    // Builds a new index over the body on each call, so ids are resolved against the body as it is
    // then. An id that names something other than a face gives null.
    hooks.faceOfSubentId = [](const OvDb3dSolid*, BODY* body, const OvDbSubentId& id) -> FACE* {
      BodySubentIds index(body);
      ENTITY* e = index.subentPtr(id);
      return e && is_FACE(e) ? static_cast<FACE*>(e) : nullptr;
    };
    hooks.copyBody = [](BODY* body, BODY*& copy) {
      ENTITY* made = nullptr;
      Vorn::ErrorStatus s = modelerCopyEntity(body, made);
      copy = static_cast<BODY*>(made);
      return s;
    };
    hooks.booleanOper = [](OvDb::BoolOperType op, BODY*& other, BODY*& body) {
      return modelerBoolOperBodies(op, other, body);
    };
    hooks.updateImplementation = [](OvDb3dSolid*) {
      ++g_updates;
      return g_updateAnswer;
    };
    standin::host::test::setSolidEditHooks(hooks);
    g_updates = 0;
    g_updateAnswer = 0;
  }
  void TearDown() override {
    standin::host::test::setSolidEditHooks({});
    standin::host::test::failSolidAllocations(false);
    // A body still set here, for instance after an ASSERT ended a test early, is handed to keep().
    // Tests that have dealt with their body set null first, so it isn't passed on twice.
    if (solid_.imp().body()) keep(solid_.imp().body());
    StartedModelerTest::TearDown();
  }
  // The solid over an a x b x c box; the id of its face facing the direction.
  static OvDbSubentId faceId(BODY* body, const vector& direction) {
    BodySubentIds index(body);
    return index.subentId(faceFacing(body, direction));
  }
  OvDb3dSolid solid_;
};

TEST_F(ExtrudeFaces, BossesAndPocketsAlongNormalsAndPaths) {
  struct Case {
    const char* name;
    double height;
    double pathTo;  // z of the path's end; NAN: no path
    double volume;
  } cases[] = {
      {"boss", 1, NAN, a * b * (c + 1)},
      {"pocket", -1, NAN, a * b * (c - 1)},
      {"path away from the solid", 0, c / 2 + 1.5, a * b * (c + 1.5)},
      {"path into the solid", 0, c / 2 - 1.5, a * b * (c - 1.5)},
  };
  for (const Case& k : cases) {
    BODY* body = ModelerTest::box(a, b, c);
    solid_.setBody(body);
    OvDbSubentId top = faceId(body, vector(0, 0, 1));
    OvDbSubentId* ids[] = {&top};
    Vorn::ErrorStatus s;
    // NAN is unequal even to itself, so only isnan can tell the cases without a path.
    if (std::isnan(k.pathTo)) {
      s = modelerExtrudeFaces(&solid_, 1, ids, k.height, 0);
    } else {
      // The path starts on the top face and its length gives the height: from z = 2 to 3.5 the box
      // grows by 1.5, to a volume of 2 * 3 * 5.5 = 33.
      BODY* path = polyline({position(0, 0, c / 2), position(0, 0, k.pathTo)});
      s = modelerExtrudeFacesAlongPath(&solid_, 1, ids, path);
    }
    ASSERT_EQ(s, Vorn::eOK) << k.name;
    EXPECT_NEAR(sbtest::volume(solid_.imp().body()), k.volume, 1e-6) << k.name;
    // Asks the solid for its body again instead of using the local pointer, so this holds even if
    // the operation put another body there.
    keep(solid_.imp().body());
    solid_.setBody(nullptr);
  }
  EXPECT_EQ(g_updates, 4);
  EXPECT_TRUE(sbtest::record().reported.empty());
}

TEST_F(ExtrudeFaces, CurvedFacesOnlyOrNoSolidGiveInvalidInput) {
  BODY* body = cylinder();
  solid_.setBody(body);
  OvDbSubentId side = BodySubentIds(body).subentId(curvedFace(body));
  OvDbSubentId* ids[] = {&side};
  EXPECT_EQ(modelerExtrudeFaces(&solid_, 1, ids, 1, 0), Vorn::eInvalidInput);
  // The refused call must leave the cylinder at its full volume of 2 pi.
  EXPECT_NEAR(sbtest::volume(body), 3.14159265358979 * 2, 1e-6);
  EXPECT_EQ(modelerExtrudeFaces(nullptr, 1, ids, 1, 0), Vorn::eInvalidInput);
  // A null entry in the id array gives a different status from a missing solid or a face that
  // can't be extruded.
  OvDbSubentId* none[] = {nullptr};
  EXPECT_EQ(modelerExtrudeFaces(&solid_, 1, none, 1, 0), Vorn::eGeneralModelingFailure);
  solid_.setBody(nullptr);
}

TEST_F(ExtrudeFaces, FailedAllocationsAndUpdatesEndTheOperation) {
  BODY* body = box(a, b, c);
  solid_.setBody(body);
  OvDbSubentId top = faceId(body, vector(0, 0, 1));
  OvDbSubentId* ids[] = {&top};
  standin::host::test::failSolidAllocations(true);
  EXPECT_EQ(modelerExtrudeFaces(&solid_, 1, ids, 1, 0), Vorn::eOutOfMemory);
  standin::host::test::failSolidAllocations(false);
  EXPECT_NEAR(sbtest::volume(body), a * b * c, 1e-9);
  g_updateAnswer = 1;
  EXPECT_EQ(modelerExtrudeFaces(&solid_, 1, ids, 1, 0), Vorn::eGeneralModelingFailure);
  // One update after two calls: the call that ran out of memory ended before it reached the update
  // hook.
  EXPECT_EQ(g_updates, 1);
  solid_.setBody(nullptr);
}

}  // namespace
