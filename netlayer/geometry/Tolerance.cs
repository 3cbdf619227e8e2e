using System.Runtime.InteropServices;

namespace Orvane.Tessaro.Geometry;

/// <summary>The tolerances of a geometric comparison, in the host's layout (48 bytes).</summary>
[StructLayout(LayoutKind.Sequential)]
public readonly unsafe struct Tolerance
{
    private readonly double mTolArr1;  // equal point
    private readonly double mTolArr2;  // equal vector
    private readonly double mTolArr3;
    private readonly double mTolArr4;
    private readonly double mTolArr5;
    private readonly int mAbs;

    /// <summary>Note the order: the equal-vector value first, stored second.</summary>
    public Tolerance(double equalVector, double equalPoint)
    {
        mTolArr1 = equalPoint;
        mTolArr2 = equalVector;
        mTolArr3 = mTolArr4 = mTolArr5 = 0;
        mAbs = 0;
    }

    public double EqualPoint => mTolArr1;
    public double EqualVector => mTolArr2;

    /// <summary>
    /// A copy of the host's process-wide tolerance; setting it copies the whole
    /// value over the host's, for every later comparison that takes none.
    /// </summary>
    public static Tolerance Global
    {
        get => GeometryAbi.Tolerance_Global();
        set => GeometryAbi.Tolerance_SetGlobal(&value);
    }
}
