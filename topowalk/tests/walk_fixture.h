// Bodies and walk helpers for the kernel-side walker tests.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "kernel/api.h"
#include "standin/kernel/model/testing.h"
#include "topowalk/kernelside/acis_traversers.h"

// Builds kernel bodies of known topology and drains a topowalk::AcisTraverser into a list that a
// test can count or compare. Every builder passes its finished body through keep, which makes the
// fixture its owner until TearDown. The kernel's test state is reset before and after each test,
// so nothing injected or counted carries over.
class WalkTest : public ::testing::Test {
 protected:
  void SetUp() override { standin::kernel::test::reset(); }
  void TearDown() override {
    for (BODY* b : bodies_) api_del_entity(b);
    standin::kernel::test::reset();
    // The history goes last, since deleting the bodies can itself add to it.
    delete_all_delta_states(get_default_stream(true), 0);
  }
  BODY* keep(BODY* b) {
    // A null body fails the test but is not recorded, so TearDown never deletes null.
    EXPECT_NE(b, nullptr);
    if (b != nullptr) bodies_.push_back(b);
    return b;
  }
  BODY* box(double x = 10, double y = 20, double z = 30) {
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_cuboid(x, y, z, b).ok());
    return keep(b);
  }
  BODY* frustum(double h, double r, double top) {
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_frustum(h, r, r, top, b).ok());
    return keep(b);
  }
  BODY* sphere(double r) {
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_sphere(r, b).ok());
    return keep(b);
  }
  BODY* torus(double major, double minor) {
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_torus(major, minor, b).ok());
    return keep(b);
  }
  // Two separate boxes in one body (two lumps).
  BODY* twoBoxes() {
    BODY* a = nullptr;
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_cuboid(10, 10, 10, a).ok());
    EXPECT_TRUE(api_make_cuboid(10, 10, 10, b).ok());
    // Moved to x = 45 to 55, clear of the first box at -5 to 5.
    EXPECT_TRUE(api_apply_transf(b, Yvk::translate_transf(vector(50, 0, 0))).ok());
    EXPECT_TRUE(api_combine_body(b, a).ok());
    // Only the combined body is kept; b was merged into it.
    return keep(a);
  }
  // A box with a box-shaped void: one lump of two shells.
  BODY* hollowBox() {
    BODY* outer = nullptr;
    BODY* inner = nullptr;
    EXPECT_TRUE(api_make_cuboid(20, 20, 20, outer).ok());
    EXPECT_TRUE(api_make_cuboid(10, 10, 10, inner).ok());
    // The first body is cut out of the second, so outer is the result to keep.
    EXPECT_TRUE(api_subtract(inner, outer).ok());
    return keep(outer);
  }

  // The elements a walker reports from where it stands until it is done.
  static std::vector<ENTITY*> walk(topowalk::AcisTraverser& t) {
    std::vector<ENTITY*> out;
    // The guard ends a walk that never reports done.
    for (int guard = 0; !t.done() && guard < 100000; ++guard) {
      out.push_back(t.current());
      t.next();
    }
    return out;
  }
  static bool allDistinct(const std::vector<ENTITY*>& v) { return std::set<ENTITY*>(v.begin(), v.end()).size() == v.size(); }

 private:
  std::vector<BODY*> bodies_;
};
