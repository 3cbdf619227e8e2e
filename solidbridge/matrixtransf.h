// The conversions between host matrices and kernel transforms.
#pragma once

#include "host/errorstatus.h"
#include "kernel/geometry.h"

class OvGeMatrix3d;

// The kernel transform of the matrix's affine part: rotation from its first
// two columns, translation from its last, the mean column length as a
// uniform scale and a mirror when its determinant is negative. Refuses
// columns of different lengths, or all near zero, with
// eCannotScaleNonUniformly (out then holds the unscaled frame transform).
Vorn::ErrorStatus matrixToTransf(const OvGeMatrix3d& matrix, transf& out);
// The host matrix of a kernel transform: the images of the unit axes (as
// vectors) and of the origin (as a point) in its columns.
OvGeMatrix3d transfToMatrix(const transf& t);
