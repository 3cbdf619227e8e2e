// Wire bodies behind polylines and arcs, region bodies behind regions, and
// the sidedness and orientation a region needs: double-sided while stored,
// single-sided while an operation sweeps or orients it.
#pragma once

#include "host/errorstatus.h"

class BODY;
class FACE;
class Darray;

// A wire through n points; bulges[i] (n values) bends the segment from point
// i to i + 1 into an arc. Points off z = 0 without bulges give a polyline.
Vorn::ErrorStatus modelerMakeWire(int n, double (*points)[3], double* bulges, BODY*& wire);
// A wire of the edges in the array, joined in order.
Vorn::ErrorStatus modelerMakeWire(const Darray& edges, BODY*& wire);
// Covers the wire with faces in place; quiet leaves a failure unreported.
Vorn::ErrorStatus modelerCoverWire(BODY* wire, int quiet);
Vorn::ErrorStatus modelerFaceToSheet(FACE* face, BODY*& sheet);
// The start of the first face's first loop and the region's normal.
Vorn::ErrorStatus modelerGetRegionOriginAndNormal(BODY* region, double* origin, double* normal);
Vorn::ErrorStatus modelerMakeRegionDoubleSided(BODY* region);
Vorn::ErrorStatus modelerMakeRegionSingleSided(BODY* region);
Vorn::ErrorStatus modelerReverseRegionNormal(BODY* region);
// Turns every face in the first face's plane to face the first face's way.
Vorn::ErrorStatus modelerOrientRegionFaces(BODY* region);
// 1 unless an edge is a spline or a non-circular ellipse.
int modelerIsSheetValidForTaperedExtrusion(BODY* sheet);

// A unit x axis for a plane with the normal: 0, or -1 when none was found.
int arbitraryAxis(const double* normal, double* xAxis);
// A one-edge wire on a circle (equal angles: a full turn from startAngle)
// or a circular arc.
Vorn::ErrorStatus makeArcWire(double* normal, double* centre, double radius, double startAngle, double endAngle,
                              BODY*& wire);
// A wire of n - 1 line edges through the points.
Vorn::ErrorStatus makePolylineWire(int n, const double (*points)[3], BODY*& wire);
