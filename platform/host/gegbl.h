// OvGe: the geometry library's shared enumerations.
#pragma once

struct OvGe {
  // Kinds of geometry objects, as reported by OvGeEntity2d/3d::type().
  enum EntityId {
    kEntity2d = 0,
    kEntity3d = 1,
    kCircArc2d = 10,
    kCircArc3d = 11,
    kCurve2d = 14,
    kCurve3d = 15,
    kEllipArc2d = 16,
    kEllipArc3d = 17,
    kLine2d = 18,
    kLine3d = 19,
    kLinearEnt2d = 20,
    kLinearEnt3d = 21,
    kLineSeg2d = 22,
    kLineSeg3d = 23,
    kPlanarEnt = 24,
    kPlane = 25,
    kRay2d = 26,
    kRay3d = 27,
    kSurface = 28,
    kSphere = 29,
    kCylinder = 30,
    kTorus = 31,
    kCone = 32,
    kSplineEnt2d = 33,
    kNurbCurve2d = 36,
    kSplineEnt3d = 39,
    kNurbCurve3d = 42,
    kNurbSurface = 49,
    kExternalCurve3d = 54,
    kExternalCurve2d = 55,
    kExternalBoundedSurface = 58,
    kBoundBlock2d = 61,
    kBoundBlock3d = 62,
    kEllipCone = 73,
    kEllipCylinder = 74,
  };

  // Who defines the native object behind an external curve or surface: the
  // solid-modeling kernel (a kernel curve, parameter-space curve or face), or
  // nobody (an undefined external object).
  enum ExternalEntityKind {
    kSolidKernelEntity = 0,
    kExternalEntityUndefined = 1,
  };

  // How fit points get their parameters: by chord length, by the square
  // root of chord length, uniformly, as given, or not said.
  enum KnotParameterization {
    kChord = 0,
    kSqrtChord = 1,
    kUniform = 2,
    kCustomParameterization = 15,
    kNotDefinedKnotParam = 16,
  };

  // Why an operation refused its input (out-flags of normalize, inverse...).
  enum ErrorCondition {
    kOk = 0,
    k0This = 1,  // the object itself is degenerate (zero vector, singular matrix)
    k0Arg1 = 2,  // the first argument is degenerate
    k0Arg2 = 3,  // the second argument is degenerate
    kPerpendicularArg1Arg2 = 4,
    kEqualArg1Arg2 = 5,
    kEqualArg1Arg3 = 6,
    kEqualArg2Arg3 = 7,
    kLinearlyDependentArg1Arg2Arg3 = 8,
    kArg1TooBig = 9,
    kArg1OnThis = 10,
    kArg1InsideThis = 11,
  };

  // Where a point lies against a bounded region or solid.
  enum PointContainment { kInside = 0, kOutside = 1, kOnBoundary = 2 };
};
