// The host's internal services: the object that application services hand
// out (vornInternalServices; null while the host runs without them). It
// gives the host's system variables, the plot device the host works with,
// and the host's release and product texts.
#pragma once

#include "host/ovcore.h"
#include "win/types.h"

struct ovresbuf;

// The type code of a 16-bit integer value of a result buffer.
constexpr int kOvRtShort = 5003;

class OvDbInternalServices {
 public:
  virtual ~OvDbInternalServices() = default;

  // Reads a system variable (name without regard to case) into value (its
  // restype and resval; a string is allocated with ovdbAlloc and freed with
  // ovutRelRb's rules): kOvRtNorm, or kOvRtError for an unknown name or a
  // null argument. The host knows "SAVEFIDELITY" and "rqxalctl" (shorts, 1
  // at first; the second is a switch of the run-time class dictionary).
  virtual int getVar(const WCHAR* name, ovresbuf* value) const;
  // Writes a system variable: kOvRtNorm, or kOvRtError for an unknown name,
  // a null argument, or a value of another type than the variable's.
  virtual int setVar(const WCHAR* name, const ovresbuf* value);

  // The name of the plot device the host currently plots to; null when the
  // host reports none.
  virtual const WCHAR* currentPlotDeviceName() const;
  // A release text of the host by its number ("" for a number it has no
  // text for; 152 is the release's name), and the host's product text.
  virtual const WCHAR* releaseText(int number) const;
  virtual const WCHAR* productText() const;
};
