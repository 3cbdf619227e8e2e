// Where the loft builders record what each build was asked for. Internal to
// the kernel stand-in.
#pragma once

#include "standin/kernel/sweeps/testing_lofts.h"

void note_loft_build(const standin::kernel::test::loft_build_settings& settings);
