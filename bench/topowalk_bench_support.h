// What the topowalk benchmarks share: a kernel body of an OCCT shape bound
// without a host object, as a body handed over by the kernel, inside the
// module's registered classes and lists, and the wall time of one call.
#pragma once

#include <benchmark/benchmark.h>

#include <TopoDS_Shape.hxx>
#include <chrono>
#include <functional>
#include <memory>

#include "kernel/api.h"
#include "standin/kernel/model/body_rep.h"
#include "topowalk/imp/brdata.h"
#include "topowalk/imp/class_table.h"
#include "topowalk/imp/module_entry.h"
#include "topowalk/kernelside/acis_queries.h"
#include "topowalk/public/brentity.h"

namespace topowalk_bench {

// The module's classes and lists for the scope, and the shape's body bound
// in them; the run is skipped with an error when the binding fails.
class BareBrep {
 public:
  BareBrep(const TopoDS_Shape& shape, benchmark::State& state) {
    topowalk::registerClasses();
    topowalk::moduleRenewLists();
    body_ = make_body(shape, false);
    auto* record = new OvBrBrepData();
    record->addRef();
    if (record->set(static_cast<ENTITY*>(body_), nullptr) != 0 || brep_->set(record) != OvBr::eOk)
      state.SkipWithError("no body");
    record->removeRef();
  }
  ~BareBrep() {
    brep_.reset();
    topowalk::acisReleaseEntityList();
    topowalk::removeClasses();
    api_del_entity(body_);
  }
  BareBrep(const BareBrep&) = delete;
  BareBrep& operator=(const BareBrep&) = delete;
  const OvBrBrep& brep() const { return *brep_; }

 private:
  std::unique_ptr<OvBrBrep> brep_ = std::make_unique<OvBrBrep>();
  BODY* body_ = nullptr;
};

inline double secondsOf(const std::function<void()>& f) {
  auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace topowalk_bench
