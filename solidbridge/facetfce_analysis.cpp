// Surface analysis colouring: face shells with one colour per vertex on a
// blue-red-green scale of the draft angle or a curvature measure, and the
// process-wide statistics of the measured values.
#include <algorithm>
#include <cmath>

#include "host/appservices.h"
#include "host/cmcolor.h"
#include "host/dbdatabase.h"
#include "host/gepoint3d.h"
#include "host/gevector3d.h"
#include "host/gigeometry.h"
#include "host/rxvariables.h"
#include "kernel/topology.h"
#include "solidbridge/crvacis.h"
#include "solidbridge/facetfce.h"
#include "solidbridge/facetfce_analysis.h"
#include "solidbridge/meshmgr.h"

namespace {

// Colours the vertices of a face shell by a measured quantity and keeps running totals of the
// values in gStats. The mode argument combines a measure number with two flag bits, which choose
// what gather adds up. getFaceAnalysisPolygons converts the face's mesh to shell arrays, measures
// each vertex, and passes the value to gather and then to analysisColour. The totals carry on from
// face to face until modelerSurfaceAnalysisResetCurvCalculation, so a new measurement starts with
// that call and ends with the two getters.
struct SurfaceAnalysisStats {
  int32_t count = 0;
  double minimum = 0, maximum = 0, sum = 0, squaredDeviations = 0;
} gStats;

constexpr int kStatisticsBit = 0x2000;
constexpr int kDeviationBit = 0x4000;

void gather(double v, int mode) {
  if ((mode & kStatisticsBit) && !std::isnan(v)) {
    if (v > gStats.maximum)
      gStats.maximum = v;
    else if (v < gStats.minimum)
      gStats.minimum = v;
    gStats.sum += v;
    ++gStats.count;
  }
  // A value that is not a number stays out of the squared deviations too.
  if ((mode & kDeviationBit) && gStats.count != 0 && !std::isnan(v)) {
    // The deviation is from the mean as it stands now, so a statistics pass over all values must
    // come before the deviation pass. Values 1 and 3 give a mean of 2, then squared deviations
    // adding up to 2.
    const double d = v - gStats.sum / gStats.count;
    gStats.squaredDeviations += d * d;
  }
}

// Fractions are cut off, not rounded: 127.5 becomes 127.
uint8_t channel(double c) { return static_cast<uint8_t>(static_cast<int64_t>(c) & 0xFF); }
}  // namespace

// Blue at low, red at the middle, green at high, with values outside held at the end colours. With
// limits -1 and 1, a value of 0.5 gives (127, 127, 0). The order of the tests keeps the divisors
// nonzero: when low equals high, every other number is caught before the blends.
OvCmEntityColor analysisColour(double v, double low, double high) {
  const double middle = (low + high) * 0.5;
  OvCmEntityColor c;
  c.setColor(0xC2000000u);
  if (v == middle)
    c.setRGB(255, 0, 0);
  else if (v < low)
    c.setRGB(0, 0, 255);
  else if (v > high)
    c.setRGB(0, 255, 0);
  else if (v > middle) {
    const double s = (v - middle) / (high - middle);
    c.setRGB(channel((1 - s) * 255), channel(s * 255), 0);
  } else {
    const double t = (middle - v) / (middle - low);
    c.setRGB(channel((1 - t) * 255), 0, channel(t * 255));
  }
  return c;
}

// A missing or unreadable variable gives 0.0, which callers cannot tell from a real zero. The
// value is read as a real without a type check, so name must be a real variable.
double getSysVarReal(const WCHAR* name) {
  const OvRxVariable* variable = OvRxVariablesDictionary::get()->getVariable(name);
  if (!variable) return 0.0;
  ovresbuf value{};
  if (variable->getValue(value) != Vorn::eOK) return 0.0;
  return value.resval.rreal;
}

// first receives the minimum and second the maximum.
void modelerSurfaceAnalysisGetMaxMinCurvature(double& first, double& second) {
  first = gStats.minimum;
  second = gStats.maximum;
}

void modelerSurfaceAnalysisGetStandardDeviation(double& first, double& second) {
  if (gStats.count == 0) {
    first = second = 0;
    return;
  }
  // first is the mean of the squared deviations, with no square root taken, and second is the mean
  // value.
  first = gStats.squaredDeviations / gStats.count;
  second = gStats.sum / gStats.count;
}

void modelerSurfaceAnalysisResetCurvCalculation() { gStats = SurfaceAnalysisStats(); }

void surfaceAnalysisGather(double value, int mode) { gather(value, mode); }

Vorn::ErrorStatus getFaceAnalysisPolygons(FACE* face, int mode, bool needNormals, BodySubentIds* subents,
                                          const OvCmEntityColor* defaultColor, int& vertexCount,
                                          OvGePoint3d*& positions, int& faceListSize, int32_t*& faceList,
                                          OvGiVertexData*& vertexData, OvGiEdgeData*& edgeData,
                                          int32_t (&reserved)[2], unsigned primitiveIndex, OvDbDatabase* database) {
  vertexCount = 0;
  positions = nullptr;
  faceListSize = 0;
  faceList = nullptr;
  vertexData = nullptr;
  edgeData = nullptr;
  reserved[0] = reserved[1] = 0;
  double uLow = 0, uHigh = 1, vLow = 0, vHigh = 1;
  if (!face || !face->geometry()) return Vorn::eOK;
  INDEXED_MESH* mesh = nullptr;
  if (!faceMesh(face, mesh)) return Vorn::eGeneralModelingFailure;
  if (!mesh || mesh->get_num_polygon() == 0) return Vorn::eOK;
  // The flag bits are removed to leave the measure: 2 is the draft angle, 3 to 6 are curvature
  // measures. Only the draft angle needs no surface parameters.
  const int type = mode & ~(kStatisticsBit | kDeviationBit);
  if (type != 2 && getFaceParamRanges(face, uLow, uHigh, vLow, vHigh) != Vorn::eOK)
    return Vorn::eGeneralModelingFailure;
  // The colours need the vertex data, and the draft angle the normals, both
  // of which come only with normals: without them the plain shell is given.
  if (!needNormals)
    return getFacePolygons(face, false, subents, defaultColor, vertexCount, positions, faceListSize, faceList,
                           vertexData, edgeData, reserved, primitiveIndex, database);
  int polygonCount = 0;
  ShellPolygon* polygons = nullptr;
  OvGeVector3d* normals = nullptr;
  OvGePoint3d* parameters = nullptr;
  if (indexedMeshToShell(mesh, true, type != 2, vertexCount, positions, normals, parameters, polygonCount, polygons) !=
      0)
    return Vorn::eGeneralModelingFailure;
  const bool planar = facetfce::isPlanarFace(face);
  edgeData = new OvGiEdgeData;
  computeEdgeVisibility(vertexCount, polygonCount, polygons, planar, faceListSize, edgeData);
  faceList = facetfce::faceListOf(polygonCount, polygons, faceListSize);
  // The list holds one count per polygon besides its vertex indices, so the difference is the
  // number of polygon sides. Two triangles take 8 entries and give 6, a shared side counting
  // twice.
  const int edgeCount = faceListSize - polygonCount;

  auto* colours = new OvCmEntityColor[vertexCount > 0 ? vertexCount : 1];
  // These limits remain for a measure outside 2 to 6; its value is 0, the middle, so the face
  // comes out plain red.
  double low = -1.0, high = 1.0;
  if (type == 2) {
    low = getSysVarReal(u"VSADRAFTANGLELOW");
    high = getSysVarReal(u"VSADRAFTANGLEHIGH");
  } else if (type >= 3 && type <= 6) {
    low = getSysVarReal(u"VSACURVATURELOW");
    high = getSysVarReal(u"VSACURVATUREHIGH");
  }
  // The draft angle is measured against the z axis of the current user coordinate system, from the
  // model or paper space axes as tilemode says. World z serves when there is no working database.
  OvGeVector3d d(0, 0, 1);
  if (type == 2) {
    OvDbHostApplicationServices* services = ovdbHostApplicationServices();
    if (OvDbDatabase* working = services ? services->workingDatabase() : nullptr)
      d = working->tilemode() ? working->ucsxdir().crossProduct(working->ucsydir())
                              : working->pucsxdir().crossProduct(working->pucsydir());
  }
  for (int i = 0; i < vertexCount; ++i) {
    double k1 = 0, k2 = 0;
    if (type != 2) {
      OvGeVector3d d1, d2;
      // The mesh parameters are fractions of the face's range: 0.25 in a range from 2 to 6 is
      // evaluated at 3.
      getFacePrincipalCurvatures(face, uLow + (uHigh - uLow) * parameters[i].x, vLow + (vHigh - vLow) * parameters[i].y,
                                 k1, k2, d1, d2);
    }
    double value = 0;
    switch (type) {
      case 2:
        // A normal along d gives 90, one square to it 0 and one against it -90. The clamp keeps a
        // dot product rounded slightly past 1 from making acos return NaN.
        value = 90 - std::acos(std::clamp(normals[i].dotProduct(d), -1.0, 1.0)) * 57.29577951308232;
        break;
      case 3:
        value = k1 * k2;
        break;
      case 4:
        value = (k1 + k2) * 0.5;
        break;
      case 5:
        // Curvatures are inverted to radii: 0.5 and 0.1 give 10 here and 2 in the next case. A
        // zero curvature gives an infinite radius, which is coloured as above high.
        value = std::max(std::fabs(1 / k1), std::fabs(1 / k2));
        break;
      case 6:
        value = std::min(std::fabs(1 / k1), std::fabs(1 / k2));
        break;
      default:
        value = 0;
    }
    // The totals get the measured value itself, not one held to the colour limits.
    gather(value, mode);
    colours[i] = analysisColour(value, low, high);
  }
  computeEdgeMarkers(face, mesh, subents, edgeCount, edgeData, primitiveIndex);
  vertexData = new OvGiVertexData;
  // normals and colours are handed to vertexData and not deleted here, while parameters served
  // only the curvature lookup and are freed below.
  vertexData->setNormals(normals);
  vertexData->setTrueColors(colours);
  if (faceEdgesNeedColors(face, defaultColor)) computeEdgeColors(face, mesh, edgeCount, defaultColor, edgeData);
  facetfce::silhouetteCleanup(face, edgeData, database);
  delete[] parameters;
  return Vorn::eOK;
}
