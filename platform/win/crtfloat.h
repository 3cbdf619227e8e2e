// The C runtime's floating-point control: the control word (exception masks,
// rounding, precision and denormal control) and the status word.
#pragma once

// Exception masks: a set bit masks (ignores) that exception.
inline constexpr unsigned int _EM_INEXACT = 0x00000001;
inline constexpr unsigned int _EM_UNDERFLOW = 0x00000002;
inline constexpr unsigned int _EM_OVERFLOW = 0x00000004;
inline constexpr unsigned int _EM_ZERODIVIDE = 0x00000008;
inline constexpr unsigned int _EM_INVALID = 0x00000010;
inline constexpr unsigned int _EM_DENORMAL = 0x00080000;
inline constexpr unsigned int _MCW_EM = 0x0008001f;
// Rounding.
inline constexpr unsigned int _RC_NEAR = 0x00000000;
inline constexpr unsigned int _RC_DOWN = 0x00000100;
inline constexpr unsigned int _RC_UP = 0x00000200;
inline constexpr unsigned int _RC_CHOP = 0x00000300;
inline constexpr unsigned int _MCW_RC = 0x00000300;
// Precision (kept, not applied: doubles are computed in double precision).
inline constexpr unsigned int _PC_64 = 0x00000000;
inline constexpr unsigned int _PC_53 = 0x00010000;
inline constexpr unsigned int _PC_24 = 0x00020000;
inline constexpr unsigned int _MCW_PC = 0x00030000;
// Denormal control (kept, not applied).
inline constexpr unsigned int _DN_SAVE = 0x00000000;
inline constexpr unsigned int _DN_FLUSH = 0x01000000;
inline constexpr unsigned int _MCW_DN = 0x03000000;
inline constexpr unsigned int _CW_DEFAULT = _RC_NEAR | _PC_53 | _EM_INVALID | _EM_ZERODIVIDE | _EM_OVERFLOW |
                                            _EM_UNDERFLOW | _EM_INEXACT | _EM_DENORMAL;
// Status bits: the exceptions raised since the status was last cleared.
inline constexpr unsigned int _SW_INEXACT = 0x00000001;
inline constexpr unsigned int _SW_UNDERFLOW = 0x00000002;
inline constexpr unsigned int _SW_OVERFLOW = 0x00000004;
inline constexpr unsigned int _SW_ZERODIVIDE = 0x00000008;
inline constexpr unsigned int _SW_INVALID = 0x00000010;

// Sets the bits of the control word that mask selects to those of value and
// returns the new word (_control87(0, 0) reads it). The rounding bits take
// effect on this thread's arithmetic; exceptions stay masked whatever the
// word says, so arithmetic never traps.
unsigned int _control87(unsigned int value, unsigned int mask);
// Clears the status word and returns it as it was.
unsigned int _clearfp();
