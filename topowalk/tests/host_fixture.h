// Host solids in a drawing database, block references and the module's
// lists, for the record, entity and traverser tests.
#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "host/db3dsolid.h"
#include "host/dbblkref.h"
#include "host/dbbodyentities.h"
#include "host/dbdatabase.h"
#include "host/dbtransman.h"
#include "kernel/api.h"
#include "kernel/frame.h"
#include "standin/host/db/testing_db.h"
#include "standin/kernel/model/testing.h"
#include "topowalk/imp/class_table.h"
#include "topowalk/imp/module_entry.h"
#include "topowalk/imp/module_globals.h"
#include "topowalk/kernelside/acis_queries.h"
#include "topowalk/public/brentity.h"
#include "topowalk/public/brtraverser.h"

// The points of the face's first loop, in the outermost space.
inline std::vector<OvGePoint3d> loopPointsOf(const OvBrFace& face) {
  std::vector<OvGePoint3d> points;
  OvBrFaceLoopTraverser loops;
  EXPECT_EQ(loops.setFace(face), OvBr::eOk);
  OvBrLoopVertexTraverser vertices;
  EXPECT_EQ(vertices.setLoop(loops), OvBr::eOk);
  for (; !vertices.done(); vertices.next()) {
    OvBrVertex v;
    EXPECT_EQ(vertices.getVertex(v), OvBr::eOk);
    OvGePoint3d p;
    EXPECT_EQ(v.getPoint(p), OvBr::eOk);
    points.push_back(p);
  }
  return points;
}

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::kernel::test::reset();
    topowalk::registerClasses();
    topowalk::moduleRenewLists();
    db_ = new OvDbDatabase(false, true);
  }
  void TearDown() override {
    delete db_;
    topowalk::acisReleaseEntityList();
    topowalk::removeClasses();
    for (BODY* b : loose_) api_del_entity(b);
    standin::host::test::refuseNextTransactionStarts(0);
    standin::kernel::test::reset();
    delete_all_delta_states(get_default_stream(true), 0);
  }

  static BODY* cuboid(double x, double y, double z) {
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_cuboid(x, y, z, b).ok());
    return b;
  }
  // A body the test frees itself.
  BODY* loose(BODY* b) {
    loose_.push_back(b);
    return b;
  }
  // Adds a host object of class T over the body (taken over) to the database.
  template <class T = OvDb3dSolid>
  OvDbObjectId add(BODY* body) {
    T* object = new T();
    EXPECT_EQ(object->assignBody(body), Vorn::eOK);
    OvDbObjectId id;
    EXPECT_EQ(db_->addOvDbObject(id, object), Vorn::eOK);
    object->close();
    return id;
  }
  // A block reference at the position, turned about z, scaled.
  OvDbObjectId addInsert(const OvGePoint3d& position, double rotation = 0, OvGeScale3d scale = OvGeScale3d()) {
    auto* ref = new OvDbBlockReference();
    ref->setPosition(position);
    ref->setRotation(rotation);
    ref->setScaleFactors(scale);
    OvDbObjectId id;
    EXPECT_EQ(db_->addOvDbObject(id, ref), Vorn::eOK);
    ref->close();
    return id;
  }
  // Counts a change of the solid's body, as an edit would.
  void modify(const OvDbObjectId& id) {
    OvDb3dSolid* solid = nullptr;
    ASSERT_EQ(ovdbOpenObject(solid, id, OvDb::kForWrite), Vorn::eOK);
    BODY* body = nullptr;
    EXPECT_EQ(solid->bodyForChange(body), Vorn::eOK);
    solid->close();
  }
  static OvDbFullSubentPath path(const OvDbObjectId& id, OvDb::SubentType type = OvDb::kNullSubentType,
                                 int64_t index = 0) {
    OvDbObjectIdArray ids;
    ids.append(id);
    return OvDbFullSubentPath(ids, OvDbSubentId(type, index));
  }

  OvDbDatabase* db_ = nullptr;

 private:
  std::vector<BODY*> loose_;
};
