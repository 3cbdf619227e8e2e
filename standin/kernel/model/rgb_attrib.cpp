// The kernel's colour attribute and its set and get calls.
#include "kernel/rgb_attrib.h"

#include "standin/kernel/model/api_call.h"
#include "kernel/savestream.h"
#include "standin/kernel/model/sys_attrib.h"

namespace {
int RGB_ATTRIB_TYPE = 0;
restore_def* RGB_ATTRIB_subclasses = nullptr;

// Both ends count as valid. A NaN fails both comparisons and is refused as well.
bool is_component(double c) { return c >= 0 && c <= 1; }

class RGB_ATTRIB : public ATTRIB_SYS {
 public:
  explicit RGB_ATTRIB(ENTITY* owner = nullptr, double red = 0, double green = 0, double blue = 0)
      : ATTRIB_SYS(owner), rgb_{red, green, blue} {}
  const char* type_name() const override { return "rgb_color"; }
  double component(int i) const { return rgb_[i]; }
  void set(double red, double green, double blue) {
    // Comes before the change so that a roll back can restore the old colour.
    backup();
    rgb_[0] = red, rgb_[1] = green, rgb_[2] = blue;
  }
  void split_owner(ENTITY* piece) override {
    // A piece that already has a colour keeps it; otherwise it takes over this one.
    if (!find(piece)) new RGB_ATTRIB(piece, rgb_[0], rgb_[1], rgb_[2]);
  }
  // Has no owner yet, like the other attributes' copies.
  ATTRIB* make_copy() const override { return new RGB_ATTRIB(nullptr, rgb_[0], rgb_[1], rgb_[2]); }
  void save_common(ENTITY_LIST& list) const override {
    save_sys_common(list);
    for (double c : rgb_) write_real(c);
  }
  void restore_common() override {
    // Base fields come first, then the three reals in the order red, green, blue, as saved.
    ATTRIB::restore_common();
    for (double& c : rgb_) {
      c = read_real();
      // Applies the same limits as the set call, so a stored 1.5 ends in the restore error.
      if (!is_component(c)) sys_error(get_kernel_savres_errmod().message_code(2));
    }
  }
  static RGB_ATTRIB* find(const ENTITY* e) {
    return static_cast<RGB_ATTRIB*>(find_attrib(e, ATTRIB_SYS_TYPE, RGB_ATTRIB_TYPE));
  }

 protected:
  int own_type() const override { return RGB_ATTRIB_TYPE; }

 private:
  double rgb_[3];
};

ENTITY* restore_rgb() {
  auto* a = new RGB_ATTRIB;
  a->restore_common();
  return a;
}
restore_def rgb_def(ATTRIB_SYS_subclasses, "rgb_color", &RGB_ATTRIB_TYPE, restore_rgb, RGB_ATTRIB_subclasses);
}  // namespace

outcome QVR_set_entity_rgb(ENTITY* entity, double red, double green, double blue) {
  return api_call("QVR_set_entity_rgb", bb_normal, [&] {
    if (!entity) raise_api_error(1);
    // All three are checked before anything changes, so a bad blue cannot leave a half-set colour.
    if (!is_component(red) || !is_component(green) || !is_component(blue)) raise_api_error(2);
    // Changes an existing attribute in place, so setting a colour twice does not add a second one.
    if (RGB_ATTRIB* a = RGB_ATTRIB::find(entity))
      a->set(red, green, blue);
    else
      new RGB_ATTRIB(entity, red, green, blue);
  });
}

outcome QVR_get_entity_rgb(ENTITY* entity, bool& found, double& red, double& green, double& blue) {
  // Cleared before the call, so it is false after a failure too. Without a colour the call
  // succeeds and leaves red, green and blue untouched.
  found = false;
  return api_call("QVR_get_entity_rgb", bb_none, [&] {
    if (!entity) raise_api_error(1);
    const RGB_ATTRIB* a = RGB_ATTRIB::find(entity);
    if (!a) return;
    found = true;
    red = a->component(0), green = a->component(1), blue = a->component(2);
  });
}
