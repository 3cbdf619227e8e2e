using System;

namespace Orvane.Tessaro.Geometry;

/// <summary>An origin and two axes in the plane (managed only).</summary>
public readonly struct CoordinateSystem2d
{
    private readonly Point2d origin;
    private readonly Vector2d xaxis;
    private readonly Vector2d yaxis;

    public CoordinateSystem2d(Point2d origin, Vector2d xAxis, Vector2d yAxis)
    {
        this.origin = origin;
        xaxis = xAxis;
        yaxis = yAxis;
    }

    public Point2d Origin => origin;
    public Vector2d Xaxis => xaxis;
    public Vector2d Yaxis => yaxis;

    public bool IsEqualTo(CoordinateSystem2d a) => IsEqualTo(a, Tolerance.Global);

    public bool IsEqualTo(CoordinateSystem2d a, Tolerance tolerance) =>
        origin.IsEqualTo(a.origin, tolerance) && xaxis.IsEqualTo(a.xaxis, tolerance) &&
        yaxis.IsEqualTo(a.yaxis, tolerance);

    public static bool operator ==(CoordinateSystem2d a, CoordinateSystem2d b) => a.IsEqualTo(b);
    public static bool operator !=(CoordinateSystem2d a, CoordinateSystem2d b) => !a.IsEqualTo(b);
    public override bool Equals(object? obj) => obj is CoordinateSystem2d c && IsEqualTo(c);
    public override int GetHashCode() => HashCode.Combine(origin, xaxis, yaxis);

    public override string ToString() => ToString(null, null);
    public string ToString(IFormatProvider? provider) => ToString(null, provider);
    public string ToString(string? format, IFormatProvider? provider) =>
        $"({origin.ToString(format, provider)},{xaxis.ToString(format, provider)},{yaxis.ToString(format, provider)})";
}
