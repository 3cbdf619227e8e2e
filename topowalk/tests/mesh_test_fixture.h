// Host solids meshed through OvBrMesh2d::generate, with the adapter's
// polling hub installed as the kernel's interrupt checker (as the adapter's
// start does), and the geometry checks the meshing and surface-mesh tests
// share.
#pragma once

#include <cmath>
#include <vector>

#include "kernel/frame.h"
#include "kernelshim/callbacks.h"
#include "standin/host/rx/testing.h"
#include "topowalk/imp/brdata.h"
#include "topowalk/public/brmesh.h"
#include "topowalk/public/brmeshtraverser.h"
#include "topowalk/tests/host_fixture.h"

class MeshTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    previousChecker_ = set_acis_interrupt_checker(api_do_progress_polling_callbacks);
  }
  void TearDown() override {
    standin::host::test::answerUserBreak(false);
    set_acis_interrupt_checker(previousChecker_);
    HostTest::TearDown();
  }
  // The whole body of a new solid over the kernel body.
  OvBrBrep brepOf(BODY* body, const OvDbObjectIdArray& inserts = OvDbObjectIdArray()) {
    OvDbObjectIdArray ids = inserts;
    ids.append(add(body));
    OvBrBrep b;
    EXPECT_EQ(b.set(OvDbFullSubentPath(ids, OvDbSubentId())), OvBr::eOk);
    return b;
  }
  static BODY* cylinder(double h, double r) {
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_frustum(h, r, r, r, b).ok());
    return b;
  }
  static BODY* sphere(double r) {
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_sphere(r, b).ok());
    return b;
  }
  static OvBr::ErrorStatus generate(OvBrMesh2d& mesh, const OvBrEntity& entity,
                                    const OvBrMesh2dControl& control = OvBrMesh2dControl()) {
    return mesh.generate(OvBrMesh2dFilter(&entity, control));
  }
  static OvBrMesh2dData* recordOf(const OvBrMesh2d& mesh) {
    OvBrMesh2dData* d = nullptr;
    mesh.get(d);
    return d;
  }
  acis_interrupt_checker previousChecker_ = nullptr;

  // Area of element e of the record (a planar polygon fan).
  static double elementArea(const OvBrMesh2dData* d, int e) {
    const int first = d->elementStarts[e], end = d->elementStarts[e + 1];
    OvGeVector3d sum(0, 0, 0);
    for (int i = first + 1; i + 1 < end; ++i)
      sum += (d->points[i] - d->points[first]).crossProduct(d->points[i + 1] - d->points[first]);
    return sum.length() / 2;
  }
};
