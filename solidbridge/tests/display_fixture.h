// Kernel-body tests that draw: a database that is the host's working one
// and a graphics recorder drawing into it.
#pragma once

#include "host/dbdatabase.h"
#include "kernel_bodies.h"
#include "standin/host/gi/testing_gi.h"

class DisplayTest : public KernelBodiesTest {
 protected:
  void SetUp() override {
    KernelBodiesTest::SetUp();
    services_.setWorkingDatabase(&db_);
    recorder_.setDatabase(&db_);
  }
  void TearDown() override {
    services_.setWorkingDatabase(nullptr);
    KernelBodiesTest::TearDown();
  }
  standin::host::test::GiRecorder recorder_;
  OvDbDatabase db_;
};
