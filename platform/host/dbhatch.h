// OvDbHatch: a planar area bounded by loops and filled with a pattern of
// line families, a solid fill or a gradient. Loops are 2D, in the ECS of the
// hatch's normal at its elevation: polyline loops (vertices with bulges) or
// edge loops (line segments, circular arcs and splines of the geometry
// library). evaluateHatch computes the pattern's lines clipped to the loops
// (even-odd: an island's inside is left empty).
#pragma once

#include <memory>
#include <vector>

#include "host/cmcolor.h"
#include "host/dbentity.h"
#include "host/gepoint2d.h"
#include "host/gevector3d.h"
#include "host/ovstring.h"

class OvGeCurve2d;

typedef OvArray<OvGePoint2d> OvGePoint2dArray;
typedef OvArray<double> OvGeDoubleArray;
typedef OvArray<void*> OvGeVoidPointerArray;
typedef OvArray<int> OvGeIntArray;

class OvDbHatch : public OvDbEntity {
  OVRX_DECLARE_MEMBERS(OvDbHatch);

  enum HatchObjectType { kHatchObject = 0, kGradientObject = 1 };
  enum HatchLoopType {
    kDefault = 0,
    kExternal = 1,
    kPolyline = 2,
    kDerived = 4,
    kTextbox = 8,
    kOutermost = 0x10,
    kNotClosed = 0x20,
    kSelfIntersecting = 0x40,
    kTextIsland = 0x80,
    kDuplicate = 0x100,
  };
  enum HatchEdgeType { kLine = 1, kCirArc = 2, kEllArc = 3, kSpline = 4 };
  enum HatchPatternType { kUserDefined = 0, kPreDefined = 1, kCustomDefined = 2 };
  // kNormal and kOuter fill by the even-odd rule over all loops; kIgnore
  // fills the outermost loops only.
  enum HatchStyle { kNormal = 0, kOuter = 1, kIgnore = 2 };
  enum GradientPatternType { kPreDefinedGradient = 0, kUserDefinedGradient = 1 };

  OvDbHatch();
  ~OvDbHatch() override;

  double elevation() const;
  Vorn::ErrorStatus setElevation(double elevation);
  OvGeVector3d normal() const;
  Vorn::ErrorStatus setNormal(const OvGeVector3d& normal);
  bool associative() const;
  Vorn::ErrorStatus setAssociative(bool associative);
  HatchStyle hatchStyle() const;
  Vorn::ErrorStatus setHatchStyle(HatchStyle style);
  HatchObjectType hatchObjectType() const;
  Vorn::ErrorStatus setHatchObjectType(HatchObjectType type);
  bool isHatch() const { return hatchObjectType() == kHatchObject; }
  bool isGradient() const { return hatchObjectType() == kGradientObject; }
  bool isSolidFill() const;

  // Loops. Indices run 0 .. numLoops() - 1 (eInvalidIndex otherwise). A
  // polyline loop needs at least two vertices and as many bulges as vertices
  // or none (eInvalidInput); it is kept as given and its type gets kPolyline.
  // An edge loop takes copies of the edges (kLine: OvGeLineSeg2d, kCirArc:
  // OvGeCircArc2d, kSpline: OvGeNurbCurve2d); elliptical edges are not
  // supported yet (eNotImplementedYet).
  int numLoops() const;
  // 0 for an index without a loop.
  int32_t loopTypeAt(int index) const;
  Vorn::ErrorStatus getLoopAt(int index, int32_t& loopType, OvGePoint2dArray& vertices, OvGeDoubleArray& bulges) const;
  // The edges stay owned by the hatch (valid until the loop changes).
  // eNotApplicable for a polyline loop (and the other form for edge loops).
  Vorn::ErrorStatus getLoopAt(int index, int32_t& loopType, OvGeVoidPointerArray& edgePtrs,
                              OvGeIntArray& edgeTypes) const;
  Vorn::ErrorStatus appendLoop(int32_t loopType, const OvGePoint2dArray& vertices, const OvGeDoubleArray& bulges);
  Vorn::ErrorStatus appendLoop(int32_t loopType, const OvGeVoidPointerArray& edgePtrs, const OvGeIntArray& edgeTypes);
  // index may be 0 .. numLoops().
  Vorn::ErrorStatus insertLoopAt(int index, int32_t loopType, const OvGePoint2dArray& vertices,
                                 const OvGeDoubleArray& bulges);
  Vorn::ErrorStatus insertLoopAt(int index, int32_t loopType, const OvGeVoidPointerArray& edgePtrs,
                                 const OvGeIntArray& edgeTypes);
  Vorn::ErrorStatus removeLoopAt(int index);

  // Pattern. setPattern loads the definitions: "SOLID" is the solid fill; a
  // user-defined pattern is one family (two, crossed, when double) from the
  // pattern angle and spacing; predefined patterns come from the stand-in's
  // small built-in table ("LINE", "NET", "DASH"); eInvalidInput for a name it
  // does not know.
  HatchPatternType patternType() const;
  const WCHAR* patternName() const;
  Vorn::ErrorStatus setPattern(HatchPatternType type, const WCHAR* name);
  double patternAngle() const;
  Vorn::ErrorStatus setPatternAngle(double angle);
  double patternSpace() const;
  // eInvalidInput for a spacing that is not positive.
  Vorn::ErrorStatus setPatternSpace(double space);
  double patternScale() const;
  Vorn::ErrorStatus setPatternScale(double scale);
  bool patternDouble() const;
  Vorn::ErrorStatus setPatternDouble(bool isDouble);
  int numPatternDefinitions() const;
  // A family of lines through base + k * offset in direction angle, with
  // the dash lengths (positive: dash, negative: gap, 0: dot; none: solid).
  Vorn::ErrorStatus getPatternDefinitionAt(int index, double& angle, double& baseX, double& baseY, double& offsetX,
                                           double& offsetY, OvGeDoubleArray& dashes) const;

  // Gradient.
  Vorn::ErrorStatus setGradient(GradientPatternType type, const WCHAR* name);
  GradientPatternType gradientType() const;
  const WCHAR* gradientName() const;
  double gradientAngle() const;
  Vorn::ErrorStatus setGradientAngle(double angle);
  float gradientShift() const;
  Vorn::ErrorStatus setGradientShift(float shift);
  bool getGradientOneColorMode() const;
  Vorn::ErrorStatus setGradientOneColorMode(bool oneColor);
  float getShadeTintValue() const;
  Vorn::ErrorStatus setShadeTintValue(float value);
  // count colours with their positions; eInvalidInput for null arrays with a
  // count above 0.
  Vorn::ErrorStatus setGradientColors(unsigned int count, const OvCmColor* colors, const float* values);
  // Arrays allocated with new[] (the caller deletes them with delete[]); null
  // for no colours.
  Vorn::ErrorStatus getGradientColors(unsigned int& count, OvCmColor*& colors, float*& values) const;

  // The pattern's lines clipped to the loops, in the loops' coordinates.
  // eOK with no lines for a solid fill or a gradient; eHatchTooDense when the
  // pattern would give more lines than the stand-in draws (the lines are
  // then cleared).
  Vorn::ErrorStatus evaluateHatch(bool underEstimateNumLines = false);
  int numHatchLines() const;
  Vorn::ErrorStatus getHatchLineDataAt(int index, OvGePoint2d& startPoint, OvGePoint2d& endPoint) const;
  Vorn::ErrorStatus getHatchLinesData(OvGePoint2dArray& startPoints, OvGePoint2dArray& endPoints) const;
  // The area the fill covers (even-odd over the loops).
  Vorn::ErrorStatus getArea(double& area) const;

  Vorn::ErrorStatus dwgInFields(OvDbDwgFiler* filer) override;
  Vorn::ErrorStatus dwgOutFields(OvDbDwgFiler* filer) const override;
  Vorn::ErrorStatus dxfInFields(OvDbDxfFiler* filer) override;
  Vorn::ErrorStatus dxfOutFields(OvDbDxfFiler* filer) const override;

  // The internal state, shared with the hatch's helper functions.
  struct Data;
  Data& data() { return *mData; }
  const Data& data() const { return *mData; }

 protected:
  // A solid fill or gradient draws one shell (islands as holes); a pattern
  // draws its lines (evaluated first when needed).
  bool subWorldDraw(OvGiWorldDraw* worldDraw) override;
  // Loops, pattern and lines follow the transform; eCannotScaleNonUniformly
  // for a transform that distorts the plane while a loop has arcs.
  Vorn::ErrorStatus subTransformBy(const OvGeMatrix3d& transform) override;
  Vorn::ErrorStatus subGetGeomExtents(OvDbExtents& extents) const override;
  // One grip, the centre of the loops' box; moving it moves the hatch.
  Vorn::ErrorStatus subGetGripPoints(OvGePoint3dArray& gripPoints, OvDbIntArray& osnapModes,
                                     OvDbIntArray& geomIds) const override;
  Vorn::ErrorStatus subMoveGripPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) override;
  // Stretch points: the loops' vertices and edge ends.
  Vorn::ErrorStatus subGetStretchPoints(OvGePoint3dArray& stretchPoints) const override;
  Vorn::ErrorStatus subMoveStretchPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) override;
  // The pattern's lines as OvDbLine entities.
  Vorn::ErrorStatus subExplode(OvDbVoidPtrArray& entitySet) const override;

 private:
  std::unique_ptr<Data> mData;
};
