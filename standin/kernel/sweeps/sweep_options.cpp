// The settings of sweeps with options, and the kernel version a scope asks
// the kernel to behave as.
#include "kernel/sweep_options.h"

#include "kernel/laws.h"
#include "standin/kernel/model/testing_state.h"

namespace {
// The kernel's own release, and the one in effect.
constexpr int kOwnVersion[3] = {219, 0, 0};
// Shared by the whole process and changed only by yvk_set_version scopes.
int g_version[3] = {kOwnVersion[0], kOwnVersion[1], kOwnVersion[2]};
}  // namespace

AcisVersion yvk_current_version() { return AcisVersion(g_version[0], g_version[1], g_version[2]); }

// The version in effect is saved before the body overwrites it, so scopes can nest.
yvk_set_version::yvk_set_version(const AcisVersion& version)
    : previous_{g_version[0], g_version[1], g_version[2]} {
  g_version[0] = version.major_version();
  g_version[1] = version.minor_version();
  g_version[2] = version.point_version();
}

// Nested scopes must end in reverse order, or an outer version is put back too early.
yvk_set_version::~yvk_set_version() {
  for (int i = 0; i < 3; ++i) g_version[i] = previous_[i];
}

sweep_options::sweep_options() = default;
sweep_options::~sweep_options() { clear_rail_laws(); }

// Points are copied, and the flags tell a missing point from one at the default position.
void sweep_options::set_sweep_portion(int portion, const position* start, const position* end) {
  portion_ = portion;
  portion_has_start_ = start != nullptr;
  portion_has_end_ = end != nullptr;
  portion_start_ = start ? *start : position();
  portion_end_ = end ? *end : position();
}

// References to the new laws are taken before the old ones are dropped, so passing the same laws
// again cannot free them. Null entries are skipped and the rest close up: A, null, B is held as A,
// B with a count of 2.
void sweep_options::set_rail_laws(law* const* laws, int count) {
  law** held = count > 0 && laws ? new law*[count] : nullptr;
  int n = 0;
  for (int i = 0; held && i < count; ++i)
    if (laws[i]) {
      laws[i]->add();
      held[n++] = laws[i];
    }
  clear_rail_laws();
  rail_laws_ = held;
  rail_count_ = n;
}

// Resetting the pointer and count makes a second call harmless.
void sweep_options::clear_rail_laws() {
  for (int i = 0; i < rail_count_; ++i) rail_laws_[i]->remove();
  delete[] rail_laws_;
  rail_laws_ = nullptr;
  rail_count_ = 0;
}

namespace standin::kernel::test {
std::vector<sweep_record> sweep_records() { return standin_kernel_state().sweeps; }
}  // namespace standin::kernel::test
