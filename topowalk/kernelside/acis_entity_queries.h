// Kernel-level queries behind the topology entities: boxes, shell and loop
// types and the kernel check.
#pragma once

class ENTITY;
class SHELL;
class LOOP;
class OvGeBoundBlock3d;

namespace topowalk {

// x low, x high, y low, y high, z low, z high; empty while a low is above
// its high.
struct AcisBox {
  double xlo = 1, xhi = 0, ylo = 1, yhi = 0, zlo = 1, zhi = 0;
};

enum : int { kShellUndetermined = 0, kShellExterior = 1, kShellInterior = 2 };

// The entity's box by its kind: 3020 null, 3013 a kind without a box, 5 no
// point or an empty or unbounded box; the failure of the kernel's call.
int acisEntityBox(ENTITY* entity, AcisBox& box);
int acisBoundBlock(ENTITY* entity, OvGeBoundBlock3d& block);
// 1 exterior, 2 interior, 0 undetermined.
int acisShellType(SHELL* shell);
// 1 periphery, 2 hole, 3 once round a cone or cylinder, 0 otherwise.
int acisLoopType(LOOP* loop);
// 1 when the kernel's check finds nothing wrong.
int acisCheckEntity(ENTITY* entity);

}  // namespace topowalk
