// Sweeps of profile entities along a vector or a path, and revolutions
// about an axis, steered by the host's options.
#pragma once

#include "host/dbsweepoptions.h"
#include "host/errorstatus.h"
#include "host/gepoint3d.h"
#include "host/gevector3d.h"

class BODY;
class ENTITY;

// Sweeps the profile along path, or along direction when path is null.
// Along a path the profile's orientation comes from rail laws or a second
// rail beside the path (built from data's reference vector and points) when
// the options and data's flags ask for twist, banking or scale. A BODY
// profile is swept in place and is the result; otherwise the result is the
// new body, the caller's. eOK only when result is set, else
// eGeneralModelingFailure.
Vorn::ErrorStatus modelerSweepEntity(ENTITY* profile, ENTITY* path, const OvGeVector3d& direction, OvDbSweepData& data,
                                     bool solid, OvDbSweepOptions& options, BODY*& result);
// Revolves the profile by angle about the axis; secondAngle is not used.
// The result as for modelerSweepEntity.
Vorn::ErrorStatus modelerRevolveEntity(ENTITY* profile, const OvGePoint3d& axisPoint, const OvGeVector3d& axisDirection,
                                       double angle, double secondAngle, bool solid, OvDbRevolveOptions& options,
                                       BODY*& result);
