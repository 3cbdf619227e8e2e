// Measuring what a test made, through the kernel's mass properties: the area
// of a face, shell or body. For tests only; it checks the call succeeds.
#pragma once

#include <gtest/gtest.h>

#include "kernel/massprops.h"

namespace standin::kernel::test {

inline double area_of(ENTITY* entity, double accuracy) {
  QVR_MASSPROP props;
  props.set_data(entity);
  props.set_accuracy(accuracy);
  double area = 0, achieved = 0;
  EXPECT_TRUE(props.compute_area(area, achieved).ok());
  return area;
}

}  // namespace standin::kernel::test
