// OvDbAuditInfo: the state of one audit run. Objects count what they found
// and fixed, and fix only when fixErrors() holds.
#pragma once

class OvDbAuditInfo {
 public:
  OvDbAuditInfo() = default;
  virtual ~OvDbAuditInfo();

  bool fixErrors() const { return mFixErrors; }
  void setFixErrors(bool fix) { mFixErrors = fix; }
  // Add to the counts.
  void errorsFound(int count) { mFound += count; }
  void errorsFixed(int count) { mFixed += count; }
  int numErrors() const { return mFound; }
  int numFixes() const { return mFixed; }
  // Asks for a regeneration of the drawing once the audit is done.
  void requestRegen() { mRegen = true; }
  bool regenRequested() const { return mRegen; }

 private:
  bool mFixErrors = false;
  bool mRegen = false;
  int mFound = 0;
  int mFixed = 0;
};
