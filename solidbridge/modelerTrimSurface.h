// Trimming sheet bodies (blanks) with tool surfaces and tool curves through
// the kernel's trimmer, and the tool sheets swept from curves that such a
// trim cuts with. Kernel failures are reported (flag set, source
// "modelerTrimSurface").
#pragma once

#include <map>

#include "host/dbsubeid.h"
#include "host/dbsurftriminfo.h"
#include "host/errorstatus.h"
#include "host/gepoint3d.h"
#include "host/gevector3d.h"
#include "host/ovarray.h"

class BODY;
class COEDGE;
class EDGE;
class ENTITY;
class FACE;
class QVR_TRIM_SHEET;

// Status values of a trim besides the named ones: the picked face cannot be
// trimmed, and nothing can be trimmed.
inline constexpr int kTrimFaceNotTrimmable = 20091;
inline constexpr int kTrimNothingToTrim = 20092;

// Sweeps the curve body in place along direction into a tool sheet reaching
// 1.1 times the diagonal of the box of the blanks, the curve and the origin
// on either side of where the curve lay; result is then the curve body.
// eInvalidInput for a null curve or no blank, eGeneralModelingFailure when
// a step fails (the curve back where it was).
Vorn::ErrorStatus modelerMakeSweptSurfaceFromCurve(BODY* curve, OvArray<BODY*>& blanks, const OvGeVector3d& direction,
                                                   int stepA, int stepB, BODY*& result);
// The same with the distance on each side given.
Vorn::ErrorStatus modelerMakeSweptSurfaceFromCurve2(BODY* curve, const OvGeVector3d& direction, double length,
                                                    int stepA, int stepB, BODY*& result);

// One trim. Copies share one trim: the trimmer, the bodies and the
// bookkeeping live in one reference-counted block, released with the last
// copy.
class OvModelerTrimSurface {
 public:
  OvModelerTrimSurface();
  OvModelerTrimSurface(const OvModelerTrimSurface& other);
  OvModelerTrimSurface& operator=(const OvModelerTrimSurface& other);
  ~OvModelerTrimSurface();

  void setDeleteBlank(bool deleteBlank);
  int persNamingStepId() const;
  void setPersNamingStepId(int id);

  Vorn::ErrorStatus addBlankSurface(BODY* blank);
  Vorn::ErrorStatus addToolSurface(const BODY* tool, OvDbSubentId faceId);
  Vorn::ErrorStatus addToolCurve(BODY* curve, const OvArray<int>& blankIndices, const OvGeVector3d& direction,
                                 int stepId);
  Vorn::ErrorStatus setAutoExtend(bool extend);
  Vorn::ErrorStatus getNewBlankBodies(OvArray<ENTITY*>& blanks);

  Vorn::ErrorStatus stageOne();
  Vorn::ErrorStatus stageTwo();
  Vorn::ErrorStatus finish();
  Vorn::ErrorStatus trimWithTrimInfo(const OvArray<OvDbSurfaceTrimInfo>& infos);
  Vorn::ErrorStatus getTrimmedEdgesAndTrimmingFaces(OvArray<EDGE*>& edges, OvArray<OvArray<FACE*>>& faces);
  Vorn::ErrorStatus collectTrimInfoFromPickPoint(const OvGePoint3d& pick, const OvGeVector3d& viewDirection,
                                                 int& blankIndex, OvArray<OvDbSurfaceTrimInfo>& infos);

  // What the trim holds, for the host's bookkeeping and its tests.
  const OvArray<BODY*>& toolBodies() const;
  const OvArray<BODY*>& blankBodies() const;
  const std::map<ENTITY*, ENTITY*>& toolBodyMap() const;

 private:
  struct Data;

  Vorn::ErrorStatus addToolSurface(const BODY* tool, BODY*& copy, OvDbSubentId faceId);
  Vorn::ErrorStatus addToolCurve(BODY* curve, const OvArray<int>& blankIndices, const OvGeVector3d& direction,
                                 int stepA, int stepB, BODY*& tool);
  void tagToolBody(ENTITY* body, int index);
  void updateToolBodyMap(ENTITY* source, ENTITY* copy);
  Vorn::ErrorStatus getBlankBodies(OvArray<ENTITY*>& blanks);
  void updateExtendedToolBodyInfo();
  Vorn::ErrorStatus getTrimmedBoundaryEdges(int group, OvArray<COEDGE*>& coedges);
  Vorn::ErrorStatus collectTrimmedEdgesAndTrimmingFaces(int group, OvArray<EDGE*>& edges,
                                                        OvArray<OvArray<FACE*>>& faces);
  void convertTrimInfoToUseActualTools(const OvArray<OvDbSurfaceTrimInfo>& in, OvArray<OvDbSurfaceTrimInfo>& out);
  Vorn::ErrorStatus collectTrimInfo(int group, OvArray<OvDbSurfaceTrimInfo>& infos);
  void release();

  Data* mData;
};
