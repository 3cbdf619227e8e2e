// The adapter's kernel attribute classes: OvMasterAcisAttrib ("vorn"), the
// common base without data, and ATTRIB_HMA ("hma"), which carries its owner
// body's modeling history from the host's history manager through kernel
// save streams.
#pragma once

#include <memory>
#include <vector>

#include "kernel/attrib.h"

class VORN_HISTORY_MANAGER;
class VORN_HISTORY_OBJECT;

// The host's history manager; the host sets it, the adapter only reads it.
extern VORN_HISTORY_MANAGER* history_manager;

extern int OvMasterAcisAttrib_TYPE;
extern int ATTRIB_HMA_TYPE;
extern restore_def* OvMasterAcisAttrib_subclasses;
extern restore_def* ATTRIB_HMA_subclasses;

// Called for each tracked instance; 0 stops the scan.
using attrib_scan_fn = int (*)(ATTRIB* attribute, void* data);

class OvMasterAcisAttrib : public ATTRIB {
 public:
  explicit OvMasterAcisAttrib(ENTITY* owner = nullptr);

  int identity(int level = 0) const override;
  const char* type_name() const override { return "vorn"; }
  int level() const override { return 2; }
  virtual int size() const { return static_cast<int>(sizeof(*this)); }
  bool is_this(const ENTITY* e) const { return e == this; }
  ATTRIB* make_copy() const override;
  void save_common(ENTITY_LIST& list) const override;
  void restore_common() override;

  // Instance tracking: while on, live instances are listed.
  static void track_instances(bool on);
  // 1 when tracking is off or every call returned nonzero; 0 at the first 0.
  static int scan_instances(attrib_scan_fn fn, void* data);
  static void lose_all_instances();
  static void lose_all_instances_owned_by(const ENTITY* owner);

  static void* operator new(size_t size);
  static void operator delete(void* p) noexcept;

 protected:
  ~OvMasterAcisAttrib() override;
};

class ATTRIB_HMA : public OvMasterAcisAttrib {
 public:
  explicit ATTRIB_HMA(ENTITY* owner = nullptr);
  ATTRIB_HMA(const ATTRIB_HMA& other);
  ATTRIB_HMA& operator=(const ATTRIB_HMA& other);

  int identity(int level = 0) const override;
  const char* type_name() const override { return "hma"; }
  int level() const override { return 3; }
  int size() const override { return static_cast<int>(sizeof(*this)); }
  bool is_deepcopyable() const override { return false; }

  void roll_notify(int kind, ENTITY* other) override;
  void merge_owner(ENTITY* other, bool deleting_owner) override;
  // A copy carries no history.
  ATTRIB* make_copy() const override;
  // A copy for the kernel's entity copy keeps both flags.
  ATTRIB* copy_data(ENTITY_LIST& list, bool dpcpy_skip = false, SCAN_TYPE reason = SCAN_COPY) const override;
  void save_common(ENTITY_LIST& list) const override;
  void restore_common() override;
  void fix_common(pointer_array& array, SCAN_TYPE reason = SCAN_SAVE) override;

  int no_history() const { return no_history_; }
  int fix_pending() const { return fix_pending_; }

  static void track_instances(bool on);
  static int scan_instances(attrib_scan_fn fn, void* data);
  static void lose_all_instances();
  static void lose_all_instances_owned_by(const ENTITY* owner);

  static void* operator new(size_t size);
  static void operator delete(void* p) noexcept;

 protected:
  ~ATTRIB_HMA() override;

 private:
  int no_history_ = 0;
  int fix_pending_ = 0;
  // History objects read by restore_common until fix_common hands them on.
  std::vector<std::unique_ptr<VORN_HISTORY_OBJECT>> restored_;
};

bool is_OvMasterAcisAttrib(const ENTITY* e);
bool is_ATTRIB_HMA(const ENTITY* e);
