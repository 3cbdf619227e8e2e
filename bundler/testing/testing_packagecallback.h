// A test double of the caller's package callback object: ConfirmOverwrite
// answers from a script, and (when offered) IDrawingAccess really opens
// drawings by reading their files into new databases, fails opens on
// request per mode and path, and records every call.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bundler/transmittal.h"

namespace bundler::test {

class PackageCallbackDouble {
 public:
  // offerDrawingAccess: whether the object answers IDrawingAccess.
  explicit PackageCallbackDouble(bool offerDrawingAccess = true);
  ~PackageCallbackDouble();
  PackageCallbackDouble(const PackageCallbackDouble&) = delete;
  PackageCallbackDouble& operator=(const PackageCallbackDouble&) = delete;

  // The COM object (the double keeps a reference of its own), to put into
  // the PackageCallback setting; its first method after IDispatch is
  // ConfirmOverwrite.
  IUnknown* object() const;

  // ConfirmOverwrite answers these in turn, then `thereafter`.
  void scriptOverwriteAnswers(std::vector<LONG> answers, LONG thereafter = 1);
  // The answer of ConfirmPackage (0 until set).
  void setConfirmPackageAnswer(LONG answer);
  // OpenDrawing in that mode (0 or 1) fails (E_FAIL, nothing stored) for
  // paths equal to path without regard to case; an empty path fails all.
  void failOpen(LONG mode, const std::u16string& path = std::u16string());

  struct OpenCall {
    std::u16string path;
    LONG mode = 0;
    bool opened = false;
  };
  struct PackageConfirmation {
    LONG emrCount = -1, flaggedCount = -1;  // -1 for a null array
  };
  std::vector<std::u16string> overwriteTargets() const;  // in call order
  std::vector<OpenCall> openCalls() const;
  // Databases handed out and not yet given back through CloseDrawing.
  int openDatabases() const;
  int closeCalls() const;
  // CloseDrawing calls with a database this object never handed out.
  int unknownCloses() const;
  std::vector<PackageConfirmation> packageConfirmations() const;

  struct State;

 private:
  std::shared_ptr<State> mState;
  IUnknown* mObject;
};

}  // namespace bundler::test
