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
inline constexpr unsigned kFlatEllipse = 8132;              // printed when a projected ellipse is flat
inline constexpr unsigned kNoFitData = 8133;                // printed when a spline has no fit data
inline constexpr unsigned kControlPointSplineFailed = 8135; // context of splines from control points
inline constexpr unsigned kCubicFailed = 8136;              // context of splines through fit points
inline constexpr unsigned kUnshareFailed = 8137;            // context of a spline's own B-spline copy
inline constexpr unsigned kTangentBreak = 8138;             // printed when a spline cannot be made periodic
inline constexpr unsigned kStlOpenFailed = 8143;          // printed when the STL file cannot be opened
inline constexpr unsigned kStlFacetFailed = 8144;         // printed when a body cannot be faceted for STL
inline constexpr unsigned kStlWriteFailed = 8145;         // printed when the STL triangles cannot be written
inline constexpr unsigned kWatchedEntityDeleted = 8146;  // printed when a blend deleted a watched entity
inline constexpr unsigned kEdgeChainNotSelected = 8147;  // printed when a smooth chain leaves the picked edges
inline constexpr unsigned kSilhouettesFailed = 8148;      // context of viewport silhouettes
inline constexpr unsigned kIsolinesFailed = 8149;         // context of iso-lines
inline constexpr unsigned kFacetingFailed = 8150;         // context of faceting for display
inline constexpr unsigned kSplineEdgeFailed = 8152;         // context of edges on B-splines
inline constexpr unsigned kSplineWireFailed = 8153;         // context of wires of spline edges
inline constexpr unsigned kRegionBooleanFailed = 8156;   // context of region booleans
inline constexpr unsigned kBooleanFailed = 8157;         // context of body booleans
inline constexpr unsigned kWedgeFailed = 8159;           // context of the wedge's steps
inline constexpr unsigned kPathAlongSheet = 8160;        // printed when a path starts in the sheet's plane
inline constexpr unsigned kSheetTurnedToClosedPath = 8161;  // printed when a sheet is turned onto a closed path
inline constexpr unsigned kProfileIsLine = 8162;         // printed when a profile to revolve is a line
inline constexpr unsigned kModelerStarted = 8163;        // context of a complete start
inline constexpr unsigned kSheetEdgeOn = 8164;           // printed when a sheet is seen edge-on
inline constexpr unsigned kExtrusionFailed = 8165;       // context of extrusion steps
inline constexpr unsigned kPathHasWires = 8166;          // printed when a path has more than one wire
inline constexpr unsigned kPathReverseFailed = 8167;     // context of a path reversal
inline constexpr unsigned kCoverFailed = 8168;           // context of covering a sheet for a path sweep
inline constexpr unsigned kSheetTurnedToPath = 8169;     // printed when a sheet is turned onto a path
inline constexpr unsigned kRevolveFailed = 8171;         // context of revolution steps
inline constexpr unsigned kPathMoved = 8173;             // printed when a path is moved onto the sheet
inline constexpr unsigned kModelerStartFailed = 8174;    // context of kernel and utility-layer start
inline constexpr unsigned kKernelMessageHeading = 8175;  // printed before a kernel message
inline constexpr unsigned kNoKernelMessage = 8176;       // printed when the kernel has no text
inline constexpr unsigned kUserBreak = 8178;             // printed on a user break
}  // namespace modlmsg
