// Surface analysis colouring of face shells and its process-wide statistics.
// The mode is the analysis type (2 draft angle, 3 Gaussian, 4 mean, 5 and 6
// the larger and smaller radius of curvature, other 0) with bit 0x2000 for
// minimum, maximum, sum and count and bit 0x4000 for squared deviations.
#pragma once

#include <cstdint>

#include "host/cmcolor.h"
#include "host/errorstatus.h"
#include "win/types.h"

class BodySubentIds;
class FACE;
class OvDbDatabase;
class OvGePoint3d;
class OvGiEdgeData;
class OvGiVertexData;

// The shell arrays of getFacePolygons with one colour per vertex in the
// vertex data; without normals the plain shell. 0 or 150.
Vorn::ErrorStatus getFaceAnalysisPolygons(FACE* face, int mode, bool needNormals, BodySubentIds* subents,
                                          const OvCmEntityColor* defaultColor, int& vertexCount,
                                          OvGePoint3d*& positions, int& faceListSize, int32_t*& faceList,
                                          OvGiVertexData*& vertexData, OvGiEdgeData*& edgeData,
                                          int32_t (&reserved)[2], unsigned primitiveIndex, OvDbDatabase* database);
// Blue below low, red at the middle, green above high, blended between.
OvCmEntityColor analysisColour(double value, double low, double high);
// The real value of the host's variable; 0 for one it does not know.
double getSysVarReal(const WCHAR* name);
// Counts one value into the statistics as the colouring does.
void surfaceAnalysisGather(double value, int mode);
void modelerSurfaceAnalysisGetMaxMinCurvature(double& first, double& second);
void modelerSurfaceAnalysisGetStandardDeviation(double& first, double& second);
void modelerSurfaceAnalysisResetCurvCalculation();
