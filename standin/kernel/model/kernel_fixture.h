// Small helpers shared by the kernel stand-in's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "kernel/api.h"
#include "standin/kernel/model/testing.h"

// Every test starts with no injected fault, no recording and no interrupt,
// and frees the delta states it leaves.
class KernelTest : public ::testing::Test {
 protected:
  void SetUp() override { standin::kernel::test::reset(); }
  void TearDown() override {
    standin::kernel::test::reset();
    delete_all_delta_states(get_default_stream(true), 0);
  }

  static BODY* cuboid(double x, double y, double z) {
    BODY* b = nullptr;
    outcome r = api_make_cuboid(x, y, z, b);
    EXPECT_TRUE(r.ok()) << find_err_mess(r.error_number());
    return b;
  }
  static BODY* moved(BODY* b, double dx, double dy, double dz) {
    EXPECT_TRUE(api_apply_transf(b, Yvk::translate_transf(vector(dx, dy, dz))).ok());
    return b;
  }
  static double volume(BODY* b) {
    mass_props mp;
    outcome r = api_body_mass_pr(b, mp, 1e-6);
    EXPECT_TRUE(r.ok()) << find_err_mess(r.error_number());
    return mp.volume;
  }
  static int lumps(const BODY* b) { return standin::kernel::test::count_entities(b).lumps; }

  // The graph in walk order: surface kinds, senses, loops and coedge start
  // points, one line per face.
  static std::string describe(const BODY* b) {
    std::string s;
    char buf[128];
    for (LUMP* l = b->lump(); l; l = l->next())
      for (SHELL* sh = l->shell(); sh; sh = sh->next())
        for (FACE* f = sh->first_face(); f; f = f->next_face()) {
          SURFACE* g = f->geometry();
          s += "F" + std::to_string(g ? g->identity(0) : 0) + (f->sense() == REVERSED ? "r" : "f");
          for (LOOP* lp = f->loop(); lp; lp = lp->next()) {
            s += " L";
            COEDGE* c = lp->start();
            do {
              position p = c->start() ? c->start()->geometry()->coords() : position();
              std::snprintf(buf, sizeof buf, " C%d(%.6g,%.6g,%.6g)", c->sense(), p.x(), p.y(), p.z());
              s += buf;
              c = c->next();
            } while (c != lp->start());
          }
          s += "\n";
        }
    return s;
  }
};
