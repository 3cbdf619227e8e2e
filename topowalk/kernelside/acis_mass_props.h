// Mass properties, areas and perimeters of kernel entities.
#pragma once

class ENTITY;
class BODY;
class LUMP;
class SHELL;
class FACE;
class LOOP;
class EDGE;
struct OvBrMassProps;

namespace topowalk {

// Unit-density inertia of the body; the mass is volume times density.
// selector: 0 everything, 1 volume and centroid, 2 the volume only.
int acisMassProps(BODY* body, OvBrMassProps& props, double density, double requested, double& achieved,
                  int selector);
// The area to the requested relative accuracy (0.001 when none), retried
// at 0.01 when the kernel cannot reach it (49018); 5 and area 0 when the
// kernel fails.
int acisArea(ENTITY* entity, double& area, const double* requested, double* achieved);
// The perimeter by kind: a body's face-bounding edges once each, a lump's
// and shell's through each face, a face's loops, a loop's edges, an edge's
// length. Achieved is the requested accuracy.
int acisPerimeter(ENTITY* entity, double& perimeter, const double* requested, double* achieved);
int acisBodyPerimeter(BODY* body, double& sum);
int acisLumpPerimeter(LUMP* lump, double& sum);
int acisShellPerimeter(SHELL* shell, double& sum);
int acisFacePerimeter(FACE* face, double& sum);
int acisLoopPerimeter(LOOP* loop, double& sum);
// Adds the edge's length to sum.
int acisEdgeLength(EDGE* edge, double& sum);

}  // namespace topowalk
