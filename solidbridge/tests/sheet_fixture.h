// Planar sheets for the tests of sheet extension and sheet fillets, on the
// started modeler with its reports recorded.
#pragma once

#include <array>
#include <vector>

#include "solidbridge/iswhat.h"
#include "solidbridge/tests/kernel_bodies.h"

class SheetTest : public StartedModelerTest {
 protected:
  using Corner = std::array<double, 3>;
  // A planar sheet through the corners in order (closed), kept.
  BODY* sheet(std::vector<Corner> corners) {
    corners.push_back(corners.front());
    std::vector<double> bulges(corners.size(), 0.0);
    BODY* r = nullptr;
    EXPECT_EQ(makeRegion(static_cast<int>(corners.size()), reinterpret_cast<double(*)[3]>(corners.data()),
                         bulges.data(), r),
              Vorn::eOK);
    return keep(r);
  }
  static double area(ENTITY* e) {
    double value = 0, achieved = 0;
    EXPECT_TRUE(api_ent_area(e, 1e-9, value, achieved).ok());
    return value;
  }
  static int faceCount(BODY* b) {
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    return faces.count();
  }
  static size_t reports() { return sbtest::record().reported.size(); }
};
