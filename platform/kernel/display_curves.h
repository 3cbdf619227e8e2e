// Display curves of faces: iso-parameter lines and silhouettes. Each curve
// comes as the edge of a new one-edge wire body, added to the list; the
// caller ends it with api_del_entity.
#pragma once

#include "kernel/geometry.h"
#include "kernel/outcome.h"

class ENTITY_LIST;
class FACE;

// nu lines of constant u and nv of constant v over the face, trimmed to it,
// at equal steps: a closed direction from its seam, an open one without its
// ends. The transform is applied to the curves (model coordinates).
outcome api_face_nu_nv_isolines(int nu, int nv, FACE* face, const transf& t, ENTITY_LIST* edges);
// The pieces of the face's u-parameter line (along u) at the surface
// parameter v, and of its v-parameter line (along v) at u. A line at an end
// of the face's parameter range (a seam or a boundary) is the face's
// boundary there.
outcome api_face_u_iso(double v, FACE* face, const transf& t, ENTITY_LIST* edges);
outcome api_face_v_iso(double u, FACE* face, const transf& t, ENTITY_LIST* edges);
// The face's silhouettes seen from `from` towards `to`: along the direction
// in a parallel view, from the eye point in a perspective one. Walked
// silhouettes are fitted as B-splines; lines and circles stay exact. The
// mode is accepted for the kernel's interface.
outcome api_silhouette_edges(FACE* face, const transf& t, const position& from, const position& to, int perspective,
                             ENTITY_LIST* edges, int mode = 1);
