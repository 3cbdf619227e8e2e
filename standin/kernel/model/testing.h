// Test interface of the kernel stand-in: fault injection, a call recorder,
// a pending interrupt and the entity counts of a body. Deliverables never
// include this header.
#pragma once

#include <string>
#include <vector>

#include "kernel/hidden_lines.h"

class BODY;
class ENTITY;
class surface;

namespace standin::kernel::test {

// The next call of the named api function (for example "api_make_cuboid")
// fails with the error number, before doing anything. A routine that never
// raises ("QVR_BS3_SURFACE_EDIT::set_truly_periodic_u", _v) refuses instead.
void fail_next_call(const std::string& function, int error_number);
// The same, after letting the given number of its calls through.
void fail_call_after(const std::string& function, int passing, int error_number);
// The next QVR_CONSTRUCT::modify_face_to_surface gives a body of two faces:
// the face it makes and a copy of it one unit along z, as a kernel result
// of other than one face. Taken by that call (reset leaves it).
void add_face_to_next_face_to_surface();
// Starts (clearing) or stops recording the names of api functions called
// ("api_make_cuboid", "QVR_MODELER::start"), and of the start-up calls that
// are not api functions: "QVR_MODELER::is_started",
// "set_default_exception_control", "initialize_heap_callbacks",
// "set_acis_interrupt_checker", "message_loader::init" and option sets as
// "option_header::set(<name>)". The QVR_MODELER calls, api_stackmon_limit,
// api_note_state, api_delete_ds and api_logging take injected faults too.
void record_calls(bool on);
std::vector<std::string> recorded_calls();
// While on, option pushes and pops are recorded among the calls (when calls
// are recorded) as "push <name> <value>" and "pop <name>".
void record_option_changes(bool on);
// The save version as last set; (0, -1) stands for the kernel's own.
void stored_save_version(int& major, int& minor);
// Sets or clears a pending interrupt (acis_interrupted()).
void set_interrupted(bool on);
// While on, every entity of a saved body writes its own record through its
// save_common (the literal form of the records written from the body's
// tables).
void save_records_literally(bool on);
// Clears injected faults, the recordings and the interrupt.
void reset();

// Gives a spline surface (and every surface sharing its definition, such as
// the faces' own surfaces over it) the kernel name type_name() answers, as
// the kernel's own blend surfaces have ("varblndsur").
void name_spline_surface(const surface& s, const char* name);
// The achieved accuracy the next call of the named mass-property function
// ("api_body_mass_pr", "api_ent_area", "QVR_MASSPROP::compute_area",
// "QVR_MASSPROP::compute_moments_inertia", "planar_face_pr",
// "face_area_prop") reports in place of OCCT's estimate.
void report_next_accuracy(const std::string& function, double achieved);
// The relative accuracies requested of the named function since the last
// reset, in call order.
std::vector<double> requested_accuracies(const std::string& function);

// A B-spline surface of the degrees over the poles (u-major: pole (i, j) at
// i * nv + j) and the full knot vectors (n + degree + 1 knots each, a knot
// repeated once for each multiplicity), non-rational; the caller deletes it.
surface* make_bspline_surface(int degree_u, int degree_v, int nu, int nv, const double* poles_xyz,
                              const double* knots_u, const double* knots_v);
// A one-face sheet over such a surface within its natural bounds.
BODY* make_bspline_sheet(int degree_u, int degree_v, int nu, int nv, const double* poles_xyz, const double* knots_u,
                         const double* knots_v);
// A one-face sheet over a B-spline surface periodic in u: nu rows of poles
// round the period (u-major as above), the nu + 1 simple u knots of one
// period, and v as above.
BODY* make_u_periodic_bspline_sheet(int degree_u, int degree_v, int nu, int nv, const double* poles_xyz,
                                    const double* period_knots_u, const double* knots_v);

// Adds the entity (any kind) with the parameter to the end of the list the
// next api_ray_test_body hands out.
void add_to_next_ray_test(ENTITY* entity, double param);
// How many ray-test caches of bodies were made since the process started
// (one per body shape tested).
int ray_test_cache_builds();

// One result the next AHL::compute_hidden_line gives in place of its own.
struct scripted_hidden_line {
  int instance;
  EDGE* edge;  // may be null
  int type;
  std::vector<ahl_segment> segments;
};
// The next compute_hidden_line does no work: it fails with the error number
// when that is nonzero, else its results are these, in order.
void script_next_hidden_line(int error_number, std::vector<scripted_hidden_line> results = {});

struct entity_counts {
  int lumps = 0, shells = 0, faces = 0, loops = 0, coedges = 0, edges = 0, vertices = 0, wires = 0;
};
// Counts by walking the body's graph (each entity once).
entity_counts count_entities(const BODY* body);

}  // namespace standin::kernel::test
