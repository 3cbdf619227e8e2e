// The points the fixture codec delivers for every file it reads.
#pragma once

#include <cstdint>

namespace scanfuse_fixture {

struct FixturePoint {
  double x, y, z;
  uint8_t red, green, blue, custom;
  float intensity;
  float normal[3];
};

constexpr FixturePoint kPoints[] = {
    {1.0, 2.0, 3.0, 10, 20, 30, 7, 0.5f, {0, 0, 1}},
    {4.0, 5.0, 6.0, 40, 50, 60, 1, 0.25f, {1, 0, 0}},
    {7.0, 8.0, 9.5, 70, 80, 90, 31, 1.0f, {0, 0, -1}},
    {2.5, 6.5, 4.0, 255, 0, 128, 0, 0.0f, {0, 0, 0}},
};
constexpr int kPointCount = sizeof(kPoints) / sizeof(kPoints[0]);
constexpr const char16_t* kExtensions = u".las;.fixture";

}  // namespace scanfuse_fixture
