using System;
using System.Globalization;

namespace Orvane.Tessaro.Geometry;

/// <summary>What the conformality test of a 2D matrix reports.</summary>
public readonly struct Matrix2dInfo
{
    private readonly double scale;
    private readonly double angle;
    private readonly bool isMirror;
    private readonly Vector2d reflex;

    internal Matrix2dInfo(double scale, double angle, bool isMirror, Vector2d reflex)
    {
        this.scale = scale;
        this.angle = angle;
        this.isMirror = isMirror;
        this.reflex = reflex;
    }

    public double Scale => scale;
    public double Angle => angle;
    public bool IsMirror => isMirror;
    public Vector2d Reflex => reflex;

    public bool IsEqualTo(Matrix2dInfo a) => IsEqualTo(a, Tolerance.Global);

    public bool IsEqualTo(Matrix2dInfo a, Tolerance tolerance) =>
        isMirror == a.isMirror && Math.Abs(scale - a.scale) < tolerance.EqualVector &&
        Math.Abs(angle - a.angle) < tolerance.EqualVector && reflex.IsEqualTo(a.reflex, tolerance);

    public static bool operator ==(Matrix2dInfo a, Matrix2dInfo b) => a.IsEqualTo(b);
    public static bool operator !=(Matrix2dInfo a, Matrix2dInfo b) => !a.IsEqualTo(b);
    public override bool Equals(object? obj) => obj is Matrix2dInfo i && IsEqualTo(i);

    public override int GetHashCode() =>
        HashCode.Combine(BitConverter.DoubleToInt64Bits(scale), BitConverter.DoubleToInt64Bits(angle), isMirror, reflex);

    public override string ToString() => ToString(null);
    public string ToString(IFormatProvider? provider) =>
        string.Format(provider, "(Scale={0},Angle={1},IsMirror={2},Reflex={3})", scale, angle, isMirror,
                      reflex.ToString(provider));
}
