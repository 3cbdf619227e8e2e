// The types of one dimension of the geometry library (internal). The 2D and
// 3D classes of a pair share one set of member definitions (the ge*.inc
// files beside this header), written over Dim's names; the 2d source
// compiles them with Dim2 and the 3d source with Dim3. New host geometry
// that exists in both dimensions is written there once.
#pragma once

class OvGeBoundBlock2d;
class OvGeBoundBlock3d;
class OvGeCircArc2d;
class OvGeCircArc3d;
class OvGeCurve2d;
class OvGeCurve3d;
class OvGeLine2d;
class OvGeLine3d;
class OvGeLinearEnt2d;
class OvGeLinearEnt3d;
class OvGeLineSeg2d;
class OvGeLineSeg3d;
class OvGeMatrix2d;
class OvGeMatrix3d;
class OvGeNurbCurve2d;
class OvGeNurbCurve3d;
class OvGeScale2d;
class OvGeScale3d;
class OvGePoint2d;
class OvGePoint3d;
class OvGeVector2d;
class OvGeVector3d;

namespace ge_internal {

template <unsigned int N, class P, class V, class M, class C, class B, class LE, class L, class LS, class NC, class CA,
          class S>
struct DimTypes {
  static constexpr unsigned int kAxes = N;
  using Point = P;
  using Vector = V;
  using Matrix = M;
  using Curve = C;
  using BoundBlock = B;
  using LinearEnt = LE;
  using Line = L;
  using LineSeg = LS;
  using NurbCurve = NC;
  using CircArc = CA;
  using Scale = S;
};

using Dim2 = DimTypes<2, OvGePoint2d, OvGeVector2d, OvGeMatrix2d, OvGeCurve2d, OvGeBoundBlock2d, OvGeLinearEnt2d,
                      OvGeLine2d, OvGeLineSeg2d, OvGeNurbCurve2d, OvGeCircArc2d, OvGeScale2d>;
using Dim3 = DimTypes<3, OvGePoint3d, OvGeVector3d, OvGeMatrix3d, OvGeCurve3d, OvGeBoundBlock3d, OvGeLinearEnt3d,
                      OvGeLine3d, OvGeLineSeg3d, OvGeNurbCurve3d, OvGeCircArc3d, OvGeScale3d>;

}  // namespace ge_internal
