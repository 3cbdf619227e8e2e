// Ids of the modeler's texts in the host database's resource library
// ("ovdb19res.dll"); modelerMessageText loads them.
#pragma once

namespace modlmsg {
inline constexpr unsigned kResourceProbe = 6471;         // present in every valid library
inline constexpr unsigned kEllipseFailed = 8125;            // context of ellipse edges
inline constexpr unsigned kWireFailed = 8126;               // context of one-edge wires of curves
inline constexpr unsigned kZeroMajorAxis = 8127;            // printed for a major axis that cannot be used
inline constexpr unsigned kZeroMinorAxis = 8129;            // printed for a minor axis that cannot be used
inline constexpr unsigned kNoMinorDirection = 8130;         // printed when the minor direction is undefined
inline constexpr unsigned kNoFitData = 8133;                // printed when a spline has no fit data
inline constexpr unsigned kControlPointSplineFailed = 8135; // context of splines from control points
inline constexpr unsigned kCubicFailed = 8136;              // context of splines through fit points
inline constexpr unsigned kUnshareFailed = 8137;            // context of a spline's own B-spline copy
inline constexpr unsigned kStlOpenFailed = 8143;          // printed when the STL file cannot be opened
inline constexpr unsigned kStlFacetFailed = 8144;         // printed when a body cannot be faceted for STL
inline constexpr unsigned kStlWriteFailed = 8145;         // printed when the STL triangles cannot be written
inline constexpr unsigned kSilhouettesFailed = 8148;      // context of viewport silhouettes
inline constexpr unsigned kIsolinesFailed = 8149;         // context of iso-lines
inline constexpr unsigned kFacetingFailed = 8150;         // context of faceting for display
inline constexpr unsigned kSplineEdgeFailed = 8152;         // context of edges on B-splines
inline constexpr unsigned kSplineWireFailed = 8153;         // context of wires of spline edges
inline constexpr unsigned kBooleanFailed = 8157;         // context of body booleans
inline constexpr unsigned kWedgeFailed = 8159;           // context of the wedge's steps
inline constexpr unsigned kModelerStarted = 8163;        // context of a complete start
inline constexpr unsigned kModelerStartFailed = 8174;    // context of kernel and utility-layer start
inline constexpr unsigned kKernelMessageHeading = 8175;  // printed before a kernel message
inline constexpr unsigned kNoKernelMessage = 8176;       // printed when the kernel has no text
inline constexpr unsigned kUserBreak = 8178;             // printed on a user break
}  // namespace modlmsg
