namespace Orvane.Tessaro.Geometry;

public enum ExternalEntityKind { AcisEntity = 0, ExternalEntityUndefined = 1 }

public enum OffsetCurveExtensionType { Fillet = 0, Chamfer = 1, Extend = 2 }

public enum ClipError { OK = 0, InvalidClipBoundary = 1, NotInitialized = 2 }

public enum ClipCondition
{
    Invalid = 0,
    AllSegmentsInside = 1,
    SegmentsIntersect = 2,
    AllSegmentsOutsideZeroWinds = 3,
    AllSegmentsOutsideOddWinds = 4,
    AllSegmentsOutsideEvenWinds = 5,
}

public enum ErrorCondition
{
    OK = 0,
    This = 1,
    Arg1 = 2,
    Arg2 = 3,
    PerpendicularArg1Arg2 = 4,
    EqualArg1Arg2 = 5,
    EqualArg1Arg3 = 6,
    EqualArg2Arg3 = 7,
    LinearlyDependentArg1Arg2Arg3 = 8,
    Arg1TooBig = 9,
    Arg1OnThis = 10,
    Arg1InsideThis = 11,
}

public enum KnotParameterizationEnum
{
    Chord = 0,
    SqrtChord = 1,
    Uniform = 2,
    CustomParameterization = 15,
    NotDefinedParameterization = 16,
}

public enum SurfaceSurfaceIntersectorConfiguration { Unknown = 0, Out = 1, In = 2, Coincident = 3 }

public enum SurfaceSurfaceIntersectorType { Transverse = 0, Tangent = 1, AntiTangent = 2 }
