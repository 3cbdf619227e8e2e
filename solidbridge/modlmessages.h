// Ids of the modeler's texts in the host database's resource library
// ("ovdb19res.dll"); modelerMessageText loads them.
#pragma once

namespace modlmsg {
inline constexpr unsigned kResourceProbe = 6471;         // present in every valid library
inline constexpr unsigned kBooleanFailed = 8157;         // context of body booleans
inline constexpr unsigned kWedgeFailed = 8159;           // context of the wedge's steps
inline constexpr unsigned kModelerStarted = 8163;        // context of a complete start
inline constexpr unsigned kModelerStartFailed = 8174;    // context of kernel and utility-layer start
inline constexpr unsigned kKernelMessageHeading = 8175;  // printed before a kernel message
inline constexpr unsigned kNoKernelMessage = 8176;       // printed when the kernel has no text
inline constexpr unsigned kUserBreak = 8178;             // printed on a user break
}  // namespace modlmsg
