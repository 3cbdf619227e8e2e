// A progress indicator that polls the kernel's interrupt checker while OCCT
// works. Internal to the kernel stand-in (includes OCCT).
#pragma once

#include <Message_ProgressIndicator.hxx>

#include <optional>

#include "kernel/frame.h"

// Polls the kernel's interrupt checker while OCCT works; a kernel error it
// raises stops the operation and is raised again once OCCT has returned.
class interrupt_poll : public Message_ProgressIndicator {
 public:
  explicit interrupt_poll(const char* where = "boolean") : where_(where) {}
  Standard_Boolean UserBreak() override {
    if (raised_) return Standard_True;
    try {
      acis_check_interrupt(where_);
    } catch (const acis_exception& e) {
      raised_.emplace(e);
      return Standard_True;
    }
    return Standard_False;
  }
  void Show(const Message_ProgressScope&, const Standard_Boolean) override {}
  void raise_if_broken() const {
    if (raised_) throw *raised_;
  }

 private:
  const char* where_;
  std::optional<acis_exception> raised_;
};
