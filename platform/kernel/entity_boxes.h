// Boxes of a body's lumps, shells, loops and edges, the external test of a
// shell and the class of a loop on its face.
#pragma once

#include "kernel/geometry.h"
#include "kernel/outcome.h"

class LUMP;
class SHELL;
class LOOP;
class EDGE;

// Boxes in model coordinates (the body transform applied); empty for null
// or for an entity of no body.
box get_lump_box(const LUMP* lump);
box get_shell_box(const SHELL* shell);
box get_loop_box(const LOOP* loop);
box get_edge_box(const EDGE* edge);

// Whether the shell bounds its lump from outside: 1 the lump's outer shell,
// 0 a void inside it, -1 undetermined (a shell of a sheet or of wires).
outcome api_shell_external(SHELL* shell, int& external);

// Loop classes on a face.
enum loop_class { loop_unknown = 0, loop_periphery = 1, loop_hole = 2, loop_u_separation = 3 };
// 1 the face's outer loop, 2 a hole, 3 a loop that goes once round a
// periodic face (such as a circle bounding a cylinder's side), 0 when the
// loop cannot be classified.
int classify_loop_box(const LOOP* loop);
