// A test double of the outside check component, registered under its class
// id for the life of the object: files can be flagged, data set per file,
// each method made to fail, and the calls read back.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bundler/transmittal.h"

namespace bundler::test {

class CheckComponentDouble {
 public:
  // Registers the class; creation fails (CoCreateInstance answers
  // REGDB_E_CLASSNOTREG) while failCreation is set.
  CheckComponentDouble();
  ~CheckComponentDouble();
  CheckComponentDouble(const CheckComponentDouble&) = delete;
  CheckComponentDouble& operator=(const CheckComponentDouble&) = delete;

  // Paths compared without case.
  void flag(const std::u16string& path);
  // The values ReadCheckData gives for the path (data may be null).
  void setData(const std::u16string& path, const std::u16string& text, IUnknown* data = nullptr);
  // What WriteCheckData last kept for the path; false when nothing.
  bool dataOf(const std::u16string& path, std::u16string& text, IUnknown** data = nullptr) const;

  void failCreation(bool fail);
  void failQuery(bool fail);
  void failRead(bool fail);
  void failWrite(bool fail);

  // Instances made so far and those still alive.
  int instancesCreated() const;
  int instancesAlive() const;
  // The paths each method was called with, in call order.
  std::vector<std::u16string> queried() const;
  std::vector<std::u16string> read() const;
  std::vector<std::u16string> written() const;

  struct State;

 private:
  // Shared with the instances, which may outlive the double.
  std::shared_ptr<State> mState;
  IUnknown* mFactory;
};

}  // namespace bundler::test
