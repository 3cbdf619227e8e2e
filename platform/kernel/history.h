// The kernel's history interface: brackets in which changes keep no history.
#pragma once

class QVR_HISTORY {
 public:
  // While a bracket is open, frames that succeed at the top level leave no
  // bulletins in the history: what they lost is deleted when they end, as
  // with logging off. Failed frames still roll back. Brackets nest.
  class NOP_Operator {
   public:
    NOP_Operator() = default;
    ~NOP_Operator();  // ends a bracket left open
    NOP_Operator(const NOP_Operator&) = delete;
    NOP_Operator& operator=(const NOP_Operator&) = delete;
    void nop_begin();  // nothing when this bracket is already open
    void nop_end();    // nothing when it is not open

   private:
    bool open_ = false;
  };
};
