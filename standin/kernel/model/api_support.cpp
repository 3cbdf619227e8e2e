// Entry checks of api functions and the test interface's state.
#include "standin/kernel/model/api_call.h"
#include "standin/kernel/model/testing.h"
#include "standin/kernel/model/testing_state.h"

// Holds one state shared by the whole process, through which tests steer and watch the kernel
// functions. A test sets faults or accuracies in it; api_entry() then records the call, raises a
// due fault and checks for an interrupt, in that order. Faults and scripted accuracies are used up
// by the call that takes them, and reset() clears what was left unused. Entity counting, further
// down, stands apart and walks a body's topology.
kernel_test_state& standin_kernel_state() {
  static kernel_test_state state;
  return state;
}

namespace {

// True when an injected fault of the function is due now (not still
// letting calls through).
bool fault_due(kernel_test_state& s, const char* function) {
  if (s.fail_next.find(function) == s.fail_next.end()) return false;
  auto pass = s.pass_before_fault.find(function);
  if (pass == s.pass_before_fault.end()) return true;
  // With passing = 2 the count goes 2, 1, 0, -1: two calls get through and the third one fails.
  // Asking uses up a pass, so ask once per call.
  if (--pass->second < 0) {
    s.pass_before_fault.erase(pass);
    return true;
  }
  return false;
}

}  // namespace

void api_entry(const char* function) {
  note_call(function);
  kernel_test_state& s = standin_kernel_state();
  auto it = s.fail_next.find(function);
  if (it != s.fail_next.end() && fault_due(s, function)) {
    int number = it->second;
    // Erased before raising, since sys_error() does not return; the fault hits one call.
    s.fail_next.erase(it);
    sys_error(number);
  }
  acis_check_interrupt(function);
}

void note_call(const char* function) {
  kernel_test_state& s = standin_kernel_state();
  if (s.recording) s.calls.emplace_back(function);
}

bool take_injected_fault(const char* function) {
  kernel_test_state& s = standin_kernel_state();
  // fault_due() goes first: while calls are still let through it has to count down without the
  // fault being erased.
  return fault_due(s, function) && s.fail_next.erase(function) > 0;
}

double reported_accuracy(const char* function, double requested, double estimate) {
  kernel_test_state& s = standin_kernel_state();
  // Logged even when a scripted accuracy replaces the estimate below.
  s.requested[function].push_back(requested);
  auto it = s.next_accuracy.find(function);
  if (it == s.next_accuracy.end()) return estimate;
  double given = it->second;
  s.next_accuracy.erase(it);
  return given;
}

void raise_internal_error() { sys_error(get_baseutil_errorbase_errmod().message_code(25)); }
void raise_library_error() { sys_error(get_kernel_geometry_errmod().message_code(2)); }
void raise_topology_error(int code) { sys_error(get_kernel_topology_errmod().message_code(code)); }
void raise_api_error(int code) { sys_error(get_kernel_api_errmod().message_code(code)); }
void raise_geometry_error(int code) { sys_error(get_kernel_geometry_errmod().message_code(code)); }

namespace standin::kernel::test {

void fail_next_call(const std::string& function, int error_number) {
  standin_kernel_state().fail_next[function] = error_number;
  // A pass count left by an earlier fail_call_after() would delay this fault.
  standin_kernel_state().pass_before_fault.erase(function);
}

void fail_call_after(const std::string& function, int passing, int error_number) {
  fail_next_call(function, error_number);
  // Set after fail_next_call(), which erases the count.
  standin_kernel_state().pass_before_fault[function] = passing;
}

void record_calls(bool on) {
  kernel_test_state& s = standin_kernel_state();
  s.recording = on;
  // Switching off keeps the calls, so they can be read after recording ends.
  if (on) s.calls.clear();
}

void record_option_changes(bool on) { standin_kernel_state().recording_options = on; }

std::vector<std::string> recorded_calls() { return standin_kernel_state().calls; }

void set_interrupted(bool on) { standin_kernel_state().interrupted = on; }

void reset() {
  kernel_test_state& s = standin_kernel_state();
  s.fail_next.clear();
  s.pass_before_fault.clear();
  s.recording = false;
  s.recording_options = false;
  s.calls.clear();
  s.interrupted = false;
  s.next_accuracy.clear();
  s.requested.clear();
  s.next_ray_extras.clear();
  s.hidden_line_scripted = false;
  s.hidden_line_results.clear();
  s.sweeps.clear();
  save_records_literally(false);
}

void report_next_accuracy(const std::string& function, double achieved) {
  standin_kernel_state().next_accuracy[function] = achieved;
}

std::vector<double> requested_accuracies(const std::string& function) {
  auto& r = standin_kernel_state().requested;
  auto it = r.find(function);
  return it == r.end() ? std::vector<double>() : it->second;
}

}  // namespace standin::kernel::test

// --- entity counts -----------------------------------------------------------

#include "kernel/lists.h"
#include "kernel/topology.h"

namespace standin::kernel::test {

// Counts faces, edges, vertices, loops and coedges through lists that drop duplicates, so one
// reached twice counts once; lumps, shells and wires are counted as the walk meets them. A null
// body gives the default counts.
entity_counts count_entities(const BODY* body) {
  entity_counts c;
  if (!body) return c;
  ENTITY_LIST faces, edges, vertices, loops, coedges;
  auto walk_coedges = [&](COEDGE* first) {
    for (COEDGE* k = first; k; k = k->next()) {
      coedges.add(k);
      // A closed ring ends on returning to its first coedge, an open chain at null; without this
      // test a ring would loop forever.
      if (k->next() == first) break;
    }
  };
  for (LUMP* l = body->lump(); l; l = l->next()) {
    ++c.lumps;
    for (SHELL* s = l->shell(); s; s = s->next()) {
      ++c.shells;
      for (FACE* f = s->first_face(); f; f = f->next_face())
        for (LOOP* lp = f->loop(); lp; lp = lp->next()) {
          loops.add(lp);
          walk_coedges(lp->start());
        }
      for (WIRE* w = s->wire(); w; w = w->next()) ++c.wires, walk_coedges(w->coedge());
    }
  }
  // Wires can hang directly on the body as well as on a shell.
  for (WIRE* w = body->wire(); w; w = w->next()) ++c.wires, walk_coedges(w->coedge());
  body_face_edge_vert(body, faces, edges, vertices);
  c.faces = faces.iteration_count();
  c.edges = edges.iteration_count();
  c.vertices = vertices.iteration_count();
  c.loops = loops.iteration_count();
  c.coedges = coedges.iteration_count();
  return c;
}

}  // namespace standin::kernel::test
