// What a surface trim keeps of one tool: the tool body, which side of it the
// piece that goes lies on, and either the tool face (a sub-entity id of the
// tool body) or, for a tool swept from a curve, the sweep vector. The
// compound object id names the host entity the tool body came from.
#pragma once

#include "host/dbid.h"
#include "host/dbsubeid.h"
#include "host/gevector3d.h"

class ENTITY;

class OvDbSurfaceTrimInfo {
 public:
  enum TrimRelation { InsideTool = 0, OutsideTool = 1 };

  OvDbSurfaceTrimInfo() = default;

  ENTITY* toolBody() const { return mToolBody; }
  void setToolBody(ENTITY* tool) { mToolBody = tool; }
  const OvDbSubentId& faceSubentId() const { return mFace; }
  TrimRelation relation() const { return mRelation; }
  const OvGeVector3d& sweepVector() const { return mSweep; }
  // True for information made for a tool swept from a curve.
  bool isCurveTool() const { return mCurveTool; }
  const OvDbObjectId& toolBodyId() const { return mToolId; }
  void setToolBodyId(const OvDbObjectId& id) { mToolId = id; }

  // A tool swept from a curve: the sweep vector, no face.
  void setTrimInfo(ENTITY* tool, const OvGeVector3d& sweep, TrimRelation relation);
  // A tool surface: the face of the tool body (the null id: any face).
  void setTrimInfo(ENTITY* tool, TrimRelation relation, const OvDbSubentId& face);

 private:
  ENTITY* mToolBody = nullptr;
  OvDbObjectId mToolId;
  OvDbSubentId mFace;
  OvGeVector3d mSweep;
  TrimRelation mRelation = InsideTool;
  bool mCurveTool = false;
};
