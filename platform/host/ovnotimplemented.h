// Host work that is out of reach in this process. A host member that returns a
// status answers eNotImplementedYet; a member without a status result throws
// this exception, naming itself.
#pragma once

#include <stdexcept>
#include <string>

class OvNotImplementedYet : public std::logic_error {
 public:
  // member: the host member, "OvDbLine::getOffsetCurvesGivenPlaneNormal".
  explicit OvNotImplementedYet(const std::string& member);
  ~OvNotImplementedYet() override;
  const std::string& member() const { return mMember; }

 private:
  std::string mMember;
};

// Records the member (the test interface lists each one hit) and throws.
[[noreturn]] void ovThrowNotImplementedYet(const char* member);
