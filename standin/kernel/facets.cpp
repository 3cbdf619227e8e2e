// Facets kept on bodies. The stand-in has no faceter yet, so a body never
// holds facets and deleting them only checks the body.
#include "api_call.h"
#include "kernel/api.h"

outcome api_delete_body_facets(BODY* body) {
  return api_call("api_delete_body_facets", bb_normal, [&] {
    if (!body) raise_topology_error(0);
    if (!is_BODY(body)) raise_topology_error(1);
  });
}
