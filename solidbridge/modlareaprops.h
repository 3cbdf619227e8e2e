// Plane area properties of regions in a plane frame that the export hands
// back, and the change of such properties from one frame of the plane to
// another.
#pragma once

#include "host/errorstatus.h"

class BODY;

// Area, perimeter, centroid, extents, second moments (about the frame's x
// and y axes) and product, in the frame of the first face with area
// (origin, xAxis, yAxis); accuracy is the worst the kernel reached. 150 for
// a body that is not a region. A region without area gives every output 0.
Vorn::ErrorStatus modelerAreaProps(BODY* region, double& area, double& perimeter, double* centroid,
                                   double* extentsMin, double* extentsMax, double* moments, double& product,
                                   double* origin, double* xAxis, double* yAxis, double& accuracy);
// Rewrites properties given in the from frame as properties in the to frame
// (both frames in one plane).
void modelerTransformAreaProps(double area, double* centroid, double* extentsMin, double* extentsMax, double* moments,
                               double& product, double* fromOrigin, double* fromX, double* fromY, double* toOrigin,
                               double* toX, double* toY);
// The box around the corners of (min, max) turned by angle.
void rotateExtents2d(double* min, double* max, double angle);
