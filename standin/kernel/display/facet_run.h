// What the faceter shares between its sources: the parameter range of the
// face being faceted (meshes made meanwhile map their parameters over it) and
// the refinement and template that hold for a face. Internal to the kernel
// stand-in.
#pragma once

class BODY;
class FACE;
class REFINEMENT;
class VERTEX_TEMPLATE;

struct facet_surface_range {
  bool u_bounded = false, v_bounded = false;
  double u_low = 0, u_high = 0, v_low = 0, v_high = 0;
};
// Null outside a face's faceting.
const facet_surface_range* current_facet_range();
void set_current_facet_range(const facet_surface_range* range);

// The face's own setting, else its body's, else the default (null: none).
REFINEMENT* refinement_for(FACE* face);
VERTEX_TEMPLATE* template_for(FACE* face);
