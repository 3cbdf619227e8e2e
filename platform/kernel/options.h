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

outcome api_set_int_option(const char* name, int value);
outcome api_set_dbl_option(const char* name, double value);
outcome api_set_str_option(const char* name, const char* value);
