// Point and normal queries on single faces: the centre of a spherical or
// toroidal face, a face's centre of gravity (worked out on a copy), the
// face's normal at a point, and a help point on a body's first face.
#pragma once

#include "host/errorstatus.h"
#include "host/gepoint3d.h"
#include "host/gevector3d.h"

class BODY;
class FACE;

Vorn::ErrorStatus modelerGetFaceCenter(FACE* face, OvGePoint3d& centre);
Vorn::ErrorStatus modelerGetFaceCenterofGravity(FACE* face, OvGePoint3d& point);
// As the centre of gravity, for planar faces only.
Vorn::ErrorStatus modelerGetPlanarFaceCenter(FACE* face, OvGePoint3d& point);
// eNotApplicable for a zero normal, which is still written.
Vorn::ErrorStatus modelerGetFaceNormal(FACE* face, const OvGePoint3d& point, OvGeVector3d& normal);
Vorn::ErrorStatus modelerGetFaceHelpPoint(BODY* body, OvGePoint3d& point, FACE*& face);
