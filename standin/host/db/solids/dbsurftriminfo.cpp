// Trim information of a surface trim.
#include "host/dbsurftriminfo.h"

// Records a trim tool in one of two forms, with a sweep vector or with a face id, each resetting
// the other form's field.
void OvDbSurfaceTrimInfo::setTrimInfo(ENTITY* tool, const OvGeVector3d& sweep, TrimRelation relation) {
  mToolBody = tool;
  mSweep = sweep;
  mRelation = relation;
  mFace = OvDbSubentId();
  mCurveTool = true;
}

void OvDbSurfaceTrimInfo::setTrimInfo(ENTITY* tool, TrimRelation relation, const OvDbSubentId& face) {
  mToolBody = tool;
  mSweep = OvGeVector3d();
  mRelation = relation;
  mFace = face;
  mCurveTool = false;
}
