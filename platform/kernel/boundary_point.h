// Which part of a face's boundary a point lies on.
#pragma once

#include "kernel/geometry.h"

class ENTITY;
class FACE;

// The vertex of the face's loops within resabs of the point (model
// coordinates), else a coedge whose edge the point lies on, else null.
void sg_point_on_boundary(const position& point, FACE* face, ENTITY*& boundary);
