// A test double of sheet-set databases that fail on request: for its life it
// stands between callers and the sheet-set component's manager. The manager
// that CoCreateInstance hands out delegates to the real one, and every
// database it opens or creates is a wrapper over the real database whose
// GetFileName, Lock or Unlock answers a failure on request; everything else
// is the real database's work. The sheet-set component's classes must be
// registered first.
#pragma once

#include <memory>
#include <vector>

#include "com/hresult.h"
#include "com/unknwn.h"

namespace bundler::test {

class FailingSheetSetDatabases {
 public:
  FailingSheetSetDatabases();
  ~FailingSheetSetDatabases();
  FailingSheetSetDatabases(const FailingSheetSetDatabases&) = delete;
  FailingSheetSetDatabases& operator=(const FailingSheetSetDatabases&) = delete;

  // Whether the real manager's class could be taken over.
  bool installed() const;
  // The failure each call answers from now on (S_OK: the real call). A
  // failing call changes nothing.
  void failGetFileName(HRESULT hr);
  void failLock(HRESULT hr);
  void failUnlock(HRESULT hr);

  // Calls that reached the wrappers, failing ones included; the commit flag
  // of each Unlock in call order.
  int lockCalls() const;
  std::vector<bool> unlockCommits() const;

  struct State;

 private:
  std::shared_ptr<State> mState;
  // The sheet-set component's own class object, registered again at the end.
  IUnknown* mRealFactory = nullptr;
  bool mInstalled = false;
};

}  // namespace bundler::test
