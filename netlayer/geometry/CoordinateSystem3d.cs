using System;

namespace Orvane.Tessaro.Geometry;

/// <summary>An origin and three axes (managed only).</summary>
public readonly struct CoordinateSystem3d
{
    private readonly Point3d origin;
    private readonly Vector3d xaxis;
    private readonly Vector3d yaxis;
    private readonly Vector3d zaxis;

    /// <summary>The z axis is x cross y, as the host computes it, not normalised.</summary>
    public CoordinateSystem3d(Point3d origin, Vector3d xAxis, Vector3d yAxis)
        : this(origin, xAxis, yAxis, xAxis.CrossProduct(yAxis)) { }

    internal CoordinateSystem3d(Point3d origin, Vector3d xAxis, Vector3d yAxis, Vector3d zAxis)
    {
        this.origin = origin;
        xaxis = xAxis;
        yaxis = yAxis;
        zaxis = zAxis;
    }

    public Point3d Origin => origin;
    public Vector3d Xaxis => xaxis;
    public Vector3d Yaxis => yaxis;
    public Vector3d Zaxis => zaxis;

    public bool IsEqualTo(CoordinateSystem3d a) => IsEqualTo(a, Tolerance.Global);

    public bool IsEqualTo(CoordinateSystem3d a, Tolerance tolerance) =>
        origin.IsEqualTo(a.origin, tolerance) && xaxis.IsEqualTo(a.xaxis, tolerance) &&
        yaxis.IsEqualTo(a.yaxis, tolerance) && zaxis.IsEqualTo(a.zaxis, tolerance);

    public static bool operator ==(CoordinateSystem3d a, CoordinateSystem3d b) => a.IsEqualTo(b);
    public static bool operator !=(CoordinateSystem3d a, CoordinateSystem3d b) => !a.IsEqualTo(b);
    public override bool Equals(object? obj) => obj is CoordinateSystem3d c && IsEqualTo(c);
    public override int GetHashCode() => HashCode.Combine(origin, xaxis, yaxis, zaxis);

    public override string ToString() => ToString(null, null);
    public string ToString(IFormatProvider? provider) => ToString(null, provider);
    public string ToString(string? format, IFormatProvider? provider) =>
        $"({origin.ToString(format, provider)},{xaxis.ToString(format, provider)},{yaxis.ToString(format, provider)},{zaxis.ToString(format, provider)})";
}
