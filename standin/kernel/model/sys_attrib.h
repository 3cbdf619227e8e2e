// The kernel's own attribute classes ("<name>-sys-attrib", level 3): the
// no-merge mark and the colour. Internal to the kernel stand-in.
#pragma once

#include "kernel/attrib.h"

extern int ATTRIB_SYS_TYPE;
extern restore_def* ATTRIB_SYS_subclasses;

class ATTRIB_SYS : public ATTRIB {
 public:
  int identity(int level = 0) const override {
    if (level == 0 || level == 3) return own_type();
    if (level == 2 || level == -1) return ATTRIB_SYS_TYPE;
    if (level > 3) return -1;
    return ATTRIB::identity(level < 0 ? level + 2 : level);
  }
  int level() const override { return 3; }

 protected:
  explicit ATTRIB_SYS(ENTITY* owner) : ATTRIB(owner) {}
  // The type number of the class (level 3).
  virtual int own_type() const = 0;
  // The record's levels, type_name() over "sys", and ATTRIB's fields.
  void save_sys_common(ENTITY_LIST& list) const {
    write_id_level(type_name(), 3);
    write_id_level("sys", 2);
    ATTRIB::save_common(list);
  }
};
