// Kernel options: named process-wide values (integer, real or text) with a
// default, set, reset, and a stack of pushed values.
#pragma once

#include "kernel/outcome.h"

enum option_type { int_option = 0, double_option = 1, string_option = 2 };

class option_header {
 public:
  // Declares an option; a name already declared refers to the same value.
  option_header(const char* name, int default_value);
  option_header(const char* name, double default_value);
  option_header(const char* name, const char* default_value);
  ~option_header();
  option_header(const option_header&) = delete;
  option_header& operator=(const option_header&) = delete;

  const char* name() const;
  option_type type() const;
  // Current values; count() is the integer value (0 for other kinds).
  int count() const;
  bool on() const { return count() != 0; }
  double value() const;
  const char* string() const;
  // True while the option holds a value (always, for a declared option).
  bool has_value() const;

  // set replaces the current value (the top of the stack); a value of
  // another kind is converted where it can be, else ignored.
  void set(int value);
  void set(double value);
  void set(const char* value);
  void reset();  // back to the default; pushed values are dropped
  void push(int value);
  void push(double value);
  void push(const char* value);
  void pop();  // the value before the last push; nothing without a push

  option_header* next() const;  // in declaration order

  struct state;

 private:
  state* s_;
  bool owner_;
};

option_header* find_option(const char* name);
option_header* get_option_list();

// Pushes a value for the lifetime of the object.
class auto_option {
 public:
  auto_option(const char* name, int value);
  auto_option(option_header* option, int value);
  ~auto_option();
  auto_option(const auto_option&) = delete;
  auto_option& operator=(const auto_option&) = delete;

 private:
  option_header* option_;
};

// The options the kernel declares (integer; default in brackets). Two take
// effect in the stand-in:
//   save_timestamp [1]             the save header carries the date of the save
//   lose_unknown_entities_on_restore [1]
//                                  records no restore_def knows are dropped on
//                                  restore (0: the restore fails on them)
// The others are stored, pushed and popped like any option but change nothing
// the stand-in does; each would change:
//   tight_sphere_box [0]           boxes of spheres fitted tightly, not loosely
//   force_entity_tags [0]          every new entity given a tag at once
//   silhouette_curves [0]          the faceter giving silhouette curves
//   annotations [0]                operations recording which entities made
//                                  which (the stand-in keeps none)
//   entity_label_tag [0]           tags shown in entity labels and debug output
//   save_entity_tags [0]           entity tags written into the save stream
//   restore_entity_tags [0]        entity tags read back from the save stream
//   stack_check_error [1]          a call running out of stack raising a kernel
//                                  error (the stand-in checks its own limit)
//   save_old_sab [0]               the binary form written in its older layout
//   save_entity_count [0]          the header's entity count written as such
//   save_unknown_subtype_as_approx [0]
//                                  geometry the save version lacks written as
//                                  approximations
//   binary_format [4]              the layout version of the binary form written
//   binary_read_format [4]         the layout version of the binary form read
//   ignore_foreign_entities_on_restore [0]
//                                  records of other applications skipped on
//                                  restore
//   merge [1]                      booleans merging faces and edges that become
//                                  redundant
//   check_level [20]               how deep entity checks look
//   lop_ff_int [1]                 local operations intersecting face with face
//   lop_repair_self_int [0]        local operations repairing self-intersections
//   lop_check_invert [1]           local operations refusing inverted faces
//   rbi_remove_inv_face [0]        face removal dropping inverted faces
outcome api_set_int_option(const char* name, int value);
outcome api_set_dbl_option(const char* name, double value);
outcome api_set_str_option(const char* name, const char* value);
