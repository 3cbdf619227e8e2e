// Draft-angle vectors near free boundaries and singular corners, the units
// scale of the file information, and surface points with logging off.
#include <cmath>

#include "solidbridge/collectors.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/darray.h"
#include "solidbridge/modlSurface.h"
#include "solidbridge/modldraft.h"
#include "solidbridge/modlnurbspoints.h"
#include "solidbridge/tests/kernel_bodies.h"

namespace {

class DraftVectors : public KernelBodiesTest {
 protected:
  void SetUp() override {
    KernelBodiesTest::SetUp();
    modelerSetErrFunc(sbtest::reportError);
  }
  // A one-face sheet of the 2 x 2 square at z = 1.
  BODY* squareSheet() {
    BODY* b = box(2, 2, 2);
    FACE* top = nullptr;
    for (FACE* f = b->lump()->shell()->first_face(); f; f = f->next_face())
      if (static_cast<PLANE*>(f->geometry())->root_point().z() > 0.5) top = f;
    FACE* faces[] = {top};
    BODY* sheet = nullptr;
    EXPECT_TRUE(api_sheet_from_ff(1, faces, sheet).ok());
    return keep(sheet);
  }
  // The direction of the edge's coedge on its one face at its middle.
  static OvGeVector3d coedgeDirection(EDGE* e) {
    COEDGE* c = e->coedge();
    double t = (e->start_param() + e->end_param()) / 2;
    if (e->sense() == REVERSED) t = -t;
    if (c->sense() == REVERSED) t = -t;
    return crvutil::vectorOf(coedge_in_dir(c, t));
  }
  const OvGeVector3d defaultNormal{0, 1, 0}, reference{1, 0, 0};
};

TEST_F(DraftVectors, TheNearestFreeStraightEdgeGivesItsDirectionAndTheNormalThere) {
  BODY* sheet = squareSheet();
  OvGeVector3d dir, normal;
  modelerGetDraftAngleVector(sheet, OvGePoint3d(0.2, 1.3, 1), false, defaultNormal, reference, dir, normal);
  EXPECT_TRUE(normal.isEqualTo(OvGeVector3d(0, 0, 1)));
  EXPECT_TRUE(dir.isEqualTo(OvGeVector3d(-1, 0, 0))) << "the outer loop runs anticlockwise about the normal";
  // With seams allowed a plane has no singular corner: the same answer.
  OvGeVector3d dir2, normal2;
  modelerGetDraftAngleVector(sheet, OvGePoint3d(0.2, 1.3, 1), true, defaultNormal, reference, dir2, normal2);
  EXPECT_TRUE(dir2.isEqualTo(dir) && normal2.isEqualTo(normal));
}

TEST_F(DraftVectors, OfEdgesAtTheSameDistanceTheFirstWins) {
  BODY* sheet = squareSheet();
  Darray edges;
  ASSERT_EQ(getAllBodyFaceEdges(sheet, edges, 0), Vorn::eOK);
  OvGeVector3d dir, normal;
  // The middle of the square is equally far from all four.
  modelerGetDraftAngleVector(sheet, OvGePoint3d(0, 0, 1), false, defaultNormal, reference, dir, normal);
  EXPECT_TRUE(dir.isEqualTo(coedgeDirection(static_cast<EDGE*>(edges[0]))));
}

TEST_F(DraftVectors, ABodyWithoutFreeEdgesGivesTheDefaults) {
  OvGeVector3d dir(9, 9, 9), normal(9, 9, 9);
  modelerGetDraftAngleVector(box(2, 2, 2), OvGePoint3d(1, 1, 1), false, defaultNormal, reference, dir, normal);
  EXPECT_EQ(dir, reference);
  EXPECT_EQ(normal, defaultNormal);
  dir = normal = OvGeVector3d(9, 9, 9);
  modelerGetDraftAngleVector(nullptr, OvGePoint3d(1, 1, 1), true, defaultNormal, reference, dir, normal);
  EXPECT_EQ(dir, reference);
  // A failed distance ends the walk with the defaults, reported once.
  standin::kernel::test::fail_next_call("api_entity_point_distance", sbtest::code(get_kernel_api_errmod(), 2));
  modelerGetDraftAngleVector(squareSheet(), OvGePoint3d(0.2, 1.3, 1), false, defaultNormal, reference, dir, normal);
  EXPECT_EQ(normal, defaultNormal);
  EXPECT_EQ(sbtest::record().reported.size(), 1u);
}

TEST_F(DraftVectors, APointAtASurfacesPoleIsSampledBesideIt) {
  // A bicubic patch whose row u = 0 shrinks to the point (0, 0, 0).
  double poles[48];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double* p = poles + 3 * (i * 4 + j);
      p[0] = i, p[1] = i * (j - 1.5), p[2] = 0.1 * i * j;
    }
  const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  BODY* sheet = keep(standin::kernel::test::make_bspline_sheet(3, 3, 4, 4, poles, knots, knots));
  ASSERT_NE(sheet, nullptr);
  FACE* face = sheet->lump()->shell()->first_face();
  OvGeVector3d dir(9, 9, 9), normal(9, 9, 9);
  ASSERT_TRUE(draftVectorsAtSingularCorner(OvGePoint3d(0, 0, 0), face, reference, dir, normal));
  // The normal is the surface's at one of the samples at u = 0.001.
  bool found = false;
  for (int i = 0; i <= 31 && !found; ++i) {
    OvGeVector3d n;
    modelerSurfaceGetNormal(face, 0.001, 1 - i / 31.0, n);
    found = n.isEqualTo(normal, OvGeTol(1e-9, 1e-9));
  }
  EXPECT_TRUE(found);
  EXPECT_FALSE(dir.isZeroLength());
  // Away from the pole no sample line is chosen.
  EXPECT_FALSE(draftVectorsAtSingularCorner(OvGePoint3d(3, 0, 0), face, reference, dir, normal));
  EXPECT_FALSE(draftVectorsAtSingularCorner(OvGePoint3d(0, 0, 0), face, OvGeVector3d(0, 0, 0), dir, normal));
  EXPECT_FALSE(draftVectorsAtSingularCorner(OvGePoint3d(0, 0, 0), nullptr, reference, dir, normal));
  // Through the export, with seams allowed.
  OvGeVector3d viaExport, normalViaExport;
  modelerGetDraftAngleVector(sheet, OvGePoint3d(0, 0, 0), true, defaultNormal, reference, viaExport, normalViaExport);
  EXPECT_TRUE(normalViaExport.isEqualTo(normal));
}

TEST_F(DraftVectors, TheUnitsScaleIsTheFileInformations) {
  FileInfo info;
  info.set_units(25.4);
  ASSERT_TRUE(api_set_file_info(FileInfoUnits, info).ok());
  double units = 0;
  EXPECT_TRUE(modelerGetLastRestoredSATFileScaleInfo(units));
  EXPECT_EQ(units, 25.4);
  standin::kernel::test::fail_next_call("api_get_file_info", sbtest::code(get_kernel_api_errmod(), 2));
  units = -1;
  EXPECT_FALSE(modelerGetLastRestoredSATFileScaleInfo(units));
  EXPECT_NE(units, -1) << "written whatever the outcome";
  EXPECT_EQ(sbtest::record().reported.size(), 1u);
  info.set_units(1);
  api_set_file_info(FileInfoUnits, info);
}

TEST_F(DraftVectors, SurfacePointsComeWithLoggingOffAndItsStateBack) {
  FACE* f = sphere()->lump()->shell()->first_face();
  for (bool on : {true, false}) {
    api_logging(on);
    OvGePoint3d p, q;
    ASSERT_EQ(modelerNURBSSurfaceEvalPoint(f, 0.5, 0.25, p), Vorn::eOK);
    modelerSurfaceEvaluatePoint(f, 0.5, 0.25, q);
    EXPECT_NEAR(p.distanceTo(q), 0, 1e-12);
    EXPECT_EQ(application_logging_on() != 0, on);
  }
  api_logging(true);
  OvGePoint3d p(9, 9, 9);
  EXPECT_EQ(modelerNURBSSurfaceEvalPoint(nullptr, 0, 0, p), Vorn::eInvalidInput);
  EXPECT_EQ(p, OvGePoint3d(9, 9, 9));
}

}  // namespace
