// Which side of a sheet a point lies on. Internal to the kernel stand-in
// (includes OCCT).
#pragma once

#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

// 1 in front of (along) the normal of the sheet's face nearest to the point,
// -1 behind, 0 on the sheet.
int side_of(const TopoDS_Shape& sheet, const gp_Pnt& p);
