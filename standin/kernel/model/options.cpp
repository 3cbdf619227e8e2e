// Kernel options: a process-wide registry in declaration order.
#include "kernel/options.h"

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "standin/kernel/model/api_call.h"
#include "standin/kernel/model/testing_state.h"

// Keeps named options in one registry, each with a stack of values whose top is the current one.
// Headers declared under the same name share one state, and the first fixes its type, its default
// and the header that lookups return. A set overwrites the top, while a push copies the top first
// so that a pop can bring the old value back. auto_option ties such a pair to a scope. Reads use
// back() without a check, so the stack must never be empty: declare, reset and pop each leave at
// least one value.
struct option_header::state {
  std::string name;
  option_type type;
  struct value {
    int i = 0;
    double d = 0;
    std::string s;
  };
  value def;
  std::vector<value> stack;  // back() is the current value
  option_header* header = nullptr;
  int users = 0;
};

namespace {
// A local static is built on first use, so options declared during static initialisation, such as
// g_kernel_options, find it ready. It also outlives them, because its construction finishes before
// theirs.
std::vector<option_header::state*>& registry() {
  static std::vector<option_header::state*> r;
  return r;
}

option_header::state* find_state(const char* name) {
  // A null name matches nothing, so each header declared with one gets a state of its own.
  if (!name) return nullptr;
  for (auto* s : registry())
    if (s->name == name) return s;
  return nullptr;
}

option_header::state* declare(const char* name, option_type type, option_header::state::value def, option_header* h,
                              bool& owner) {
  // The existing type, default and value win: declaring "merge" again with 5 still leaves its
  // default at 1.
  if (auto* s = find_state(name)) {
    ++s->users;
    owner = false;
    return s;
  }
  // The stack starts with the default as its bottom value, and the user count at 1.
  auto* s = new option_header::state{name ? name : "", type, def, {def}, h, 1};
  registry().push_back(s);
  owner = true;
  return s;
}

// The kernel's own options, as the modeling code finds them.
struct kernel_options {
  std::vector<option_header*> all;
  kernel_options() {
    const struct {
      const char* name;
      int value;
    } ints[] = {{"tight_sphere_box", 0},
                {"force_entity_tags", 0},
                {"silhouette_curves", 0},
                {"annotations", 0},
                {"entity_label_tag", 0},
                {"save_entity_tags", 0},
                {"restore_entity_tags", 0},
                {"stack_check_error", 1},
                {"save_old_sab", 0},
                {"save_entity_count", 0},
                {"save_unknown_subtype_as_approx", 0},
                {"binary_format", 4},
                {"binary_read_format", 4},
                {"save_timestamp", 1},
                {"ignore_foreign_entities_on_restore", 0},
                {"lose_unknown_entities_on_restore", 1},
                {"merge", 1},
                {"check_level", 20},
                {"lop_ff_int", 1},
                {"lop_repair_self_int", 0},
                {"lop_check_invert", 1},
                {"rbi_remove_inv_face", 0}};
    for (const auto& o : ints) all.push_back(new option_header(o.name, o.value));
  }
  ~kernel_options() {
    for (auto* o : all) delete o;
  }
};
kernel_options g_kernel_options;
}  // namespace

option_header::option_header(const char* name, int v) {
  state::value def;
  def.i = v;
  // Both number fields are filled, but the accessors go by the option's type and not by which
  // field is set.
  def.d = v;
  s_ = declare(name, int_option, def, this, owner_);
}
option_header::option_header(const char* name, double v) {
  state::value def;
  def.d = v;
  def.i = static_cast<int>(v);
  s_ = declare(name, double_option, def, this, owner_);
}
option_header::option_header(const char* name, const char* v) {
  state::value def;
  def.s = v ? v : "";
  s_ = declare(name, string_option, def, this, owner_);
}

option_header::~option_header() {
  // While other headers share the state it stays registered. If the first header goes, the option
  // has no header, so find_option and the list pass over it.
  if (--s_->users > 0) {
    if (s_->header == this) s_->header = nullptr;
    return;
  }
  auto& r = registry();
  for (auto it = r.begin(); it != r.end(); ++it)
    if (*it == s_) {
      // Taken out of the registry before the delete, so that no lookup meets a dangling pointer.
      r.erase(it);
      break;
    }
  delete s_;
}

const char* option_header::name() const { return s_->name.c_str(); }
option_type option_header::type() const { return s_->type; }
int option_header::count() const { return s_->type == int_option ? s_->stack.back().i : 0; }
// An integer option can be read as a real number too, whereas count() gives 0 for a real one.
double option_header::value() const {
  return s_->type == double_option ? s_->stack.back().d : s_->type == int_option ? s_->stack.back().i : 0;
}
// Points into the current value, so a later set, push, pop or reset can make it stale.
const char* option_header::string() const { return s_->type == string_option ? s_->stack.back().s.c_str() : nullptr; }
bool option_header::has_value() const { return !s_->stack.empty(); }

namespace {
// The option's type decides what is stored: numbers convert between integer and real, and a number
// given to a string option is ignored.
void assign(option_header::state& s, option_header::state::value& v, int i) {
  if (s.type == int_option) v.i = i;
  if (s.type == double_option) v.d = i;
}
void assign(option_header::state& s, option_header::state::value& v, double d) {
  if (s.type == double_option) v.d = d;
  // The cast cuts toward zero, so 2.9 becomes 2 and -2.9 becomes -2.
  if (s.type == int_option) v.i = static_cast<int>(d);
}
void assign(option_header::state& s, option_header::state::value& v, const char* t) {
  if (s.type == string_option) v.s = t ? t : "";
}
}  // namespace

namespace {
// The call recorder sees option sets by option name (the entry is made only
// while calls are recorded),
void note_set(const option_header::state& s) {
  if (standin_kernel_state().recording) note_call(("option_header::set(" + s.name + ")").c_str());
}
// and, when asked for, pushes and pops by name (and value, written out
// only then).
template <class V = const char*>
void note_change(const option_header& o, const char* what, V value = nullptr) {
  const kernel_test_state& t = standin_kernel_state();
  // Both switches must be on; returning here saves building the text on ordinary pushes and pops.
  if (!t.recording || !t.recording_options) return;
  std::string shown;
  // A pop passes no value and takes this branch with null, so its entry is just "pop" and the
  // name. A real value is written with six decimals, 2.5 as 2.500000.
  if constexpr (std::is_same_v<V, const char*>)
    shown = value ? value : "";
  else
    shown = std::to_string(value);
  std::string entry = std::string(what) + " " + o.name();
  if (!shown.empty()) entry += " " + shown;
  note_call(entry.c_str());
}
}  // namespace

void option_header::set(int v) {
  note_set(*s_);
  assign(*s_, s_->stack.back(), v);
}
void option_header::set(double v) {
  note_set(*s_);
  assign(*s_, s_->stack.back(), v);
}
void option_header::set(const char* v) {
  note_set(*s_);
  assign(*s_, s_->stack.back(), v);
}
// Drops all pushed values at once and leaves the default as the only one.
void option_header::reset() { s_->stack.assign(1, s_->def); }

void option_header::push(int v) {
  note_change(*this, "push", v);
  // Copies the current value first. If the type does not fit, assign changes nothing, but the
  // extra entry still keeps push and pop in balance.
  s_->stack.push_back(s_->stack.back());
  assign(*s_, s_->stack.back(), v);
}
void option_header::push(double v) {
  note_change(*this, "push", v);
  s_->stack.push_back(s_->stack.back());
  assign(*s_, s_->stack.back(), v);
}
void option_header::push(const char* v) {
  note_change(*this, "push", v);
  s_->stack.push_back(s_->stack.back());
  assign(*s_, s_->stack.back(), v);
}
void option_header::pop() {
  note_change(*this, "pop");
  // The bottom value stays, so a pop without a push has no effect.
  if (s_->stack.size() > 1) s_->stack.pop_back();
}

option_header* option_header::next() const {
  auto& r = registry();
  for (size_t i = 0; i < r.size(); ++i)
    if (r[i] == s_) {
      // Skips states whose header has gone; null marks the end of the list.
      for (size_t j = i + 1; j < r.size(); ++j)
        if (r[j]->header) return r[j]->header;
      return nullptr;
    }
  return nullptr;
}

option_header* find_option(const char* name) {
  auto* s = find_state(name);
  return s ? s->header : nullptr;
}

option_header* get_option_list() {
  for (auto* s : registry())
    if (s->header) return s->header;
  return nullptr;
}

auto_option::auto_option(const char* name, int value) : auto_option(find_option(name), value) {}
auto_option::auto_option(option_header* option, int value) : option_(option) {
  // An unknown name gives a null option, and then both the push and the matching pop are left out.
  if (option_) option_->push(value);
}
auto_option::~auto_option() {
  if (option_) option_->pop();
}

static outcome no_option() { return outcome(get_kernel_topology_errmod().message_code(6)); }

outcome api_set_int_option(const char* name, int value) {
  option_header* o = find_option(name);
  if (!o) return no_option();
  o->set(value);
  return outcome();
}
outcome api_set_dbl_option(const char* name, double value) {
  option_header* o = find_option(name);
  if (!o) return no_option();
  o->set(value);
  return outcome();
}
outcome api_set_str_option(const char* name, const char* value) {
  option_header* o = find_option(name);
  if (!o) return no_option();
  o->set(value);
  return outcome();
}
