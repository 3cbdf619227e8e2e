// Kernel errors: error modules and their message codes, outcome, the kernel's
// exception type and sys_error.
#pragma once

#include <exception>

class ENTITY;

using err_mess_type = int;

// Extra information about a failure; reference counted, shared by outcomes.
class error_info {
 public:
  explicit error_info(err_mess_type number = 0, ENTITY* culprit = nullptr) : number_(number), culprit_(culprit) {}
  virtual ~error_info() = default;
  err_mess_type error_number() const { return number_; }
  ENTITY* culprit() const { return culprit_; }
  void add() { ++refs_; }
  void remove();

 private:
  err_mess_type number_;
  ENTITY* culprit_;
  int refs_ = 0;
};

// The result of a kernel api function: 0 is success.
class outcome {
 public:
  outcome(err_mess_type number = 0, error_info* info = nullptr);
  outcome(const outcome& other);
  outcome& operator=(const outcome& other);
  ~outcome();
  err_mess_type error_number() const { return number_; }
  bool ok() const { return number_ == 0; }
  error_info* get_error_info() const { return info_; }

 private:
  err_mess_type number_;
  error_info* info_;
};

// A module of kernel messages; message_code(i) is the module's i-th number.
class message_module {
 public:
  message_module(const char* name, int base, const char* const* texts, int count);
  err_mess_type message_code(int i) const { return base_ + i; }
  const char* module_name() const { return name_; }
  int base() const { return base_; }
  int count() const { return count_; }
  const char* text(int i) const { return texts_[i]; }

 private:
  const char* name_;
  int base_;
  const char* const* texts_;
  int count_;
};

message_module& get_baseutil_errorbase_errmod();  // 12 user break, 33 re-raised past frames
message_module& get_baseutil_mmgr_errmod();       // 0 out of memory
message_module& get_kernel_api_errmod();          // 0 file cannot be opened, end of data
message_module& get_baseutil_rtchecks_errmod();   // 3 stack limit passed
message_module& get_kernel_savres_errmod();       // save and restore stream errors
message_module& get_kernel_topology_errmod();     // bad entities and arguments
message_module& get_kernel_geometry_errmod();     // geometric operation failures
message_module& get_kernel_tolmod_errmod();       // tolerant modelling: 4 edge cannot be made tolerant
message_module& get_constrct_ewire_errmod();      // wires from edges: 5 the edges do not form a wire

// The narrow text of an error number (asks the installed message loader
// first); "unknown error" for numbers no module has; never null for 0.
const char* find_err_mess(err_mess_type number);

// The kernel's exception: raised by sys_error, caught by the call frame.
class acis_exception : public std::exception {
 public:
  acis_exception(err_mess_type number, error_info* info = nullptr);
  acis_exception(const acis_exception& other);
  acis_exception& operator=(const acis_exception&) = delete;
  ~acis_exception() override;
  const char* what() const noexcept override;
  err_mess_type error_number() const { return number_; }
  error_info* get_error_info() const { return info_; }

 private:
  err_mess_type number_;
  error_info* info_;
};

[[noreturn]] void sys_error(err_mess_type number, error_info* info = nullptr);

// The error information of the last failure, set by the call frame.
void set_global_error_info(error_info* info);
error_info* get_global_error_info();
