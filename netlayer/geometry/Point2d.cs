using System;
using System.Runtime.InteropServices;

namespace Orvane.Tessaro.Geometry;

/// <summary>A point in the plane, in the host's layout (16 bytes).</summary>
[StructLayout(LayoutKind.Sequential)]
public readonly unsafe struct Point2d
{
    private readonly double data1;
    private readonly double data2;

    public Point2d(double x, double y)
    {
        data1 = x;
        data2 = y;
    }

    public Point2d(double[] xy)
    {
        GeometryText.Checked(xy, 2, nameof(xy));
        data1 = xy[0];
        data2 = xy[1];
    }

    internal Point2d(nint host) => this = *(Point2d*)host;

    public static readonly Point2d Origin;

    public double X => data1;
    public double Y => data2;

    public double Coordinate(int i) => (uint)i switch
    {
        0 => data1,
        1 => data2,
        _ => throw new ArgumentOutOfRangeException(nameof(i)),
    };

    public double[] ToArray() => [data1, data2];

    public Vector2d GetAsVector() => new(data1, data2);
    public Vector2d GetVectorTo(Point2d point) => point - this;
    public Point2d Add(Vector2d value) => this + value;
    public Point2d Subtract(Vector2d value) => this - value;
    public Point2d MultiplyBy(double value) => new(data1 * value, data2 * value);
    public Point2d DivideBy(double value) => new(data1 / value, data2 / value);

    public static Point2d operator +(Point2d p, Vector2d v) => new(p.X + v.X, p.Y + v.Y);
    public static Point2d operator -(Point2d p, Vector2d v) => new(p.X - v.X, p.Y - v.Y);
    public static Vector2d operator -(Point2d p, Point2d q) => new(p.X - q.X, p.Y - q.Y);
    public static Point2d operator *(Point2d p, double value) => p.MultiplyBy(value);
    public static Point2d operator *(double value, Point2d p) => p.MultiplyBy(value);
    public static Point2d operator /(Point2d p, double value) => p.DivideBy(value);
    public static Point2d operator *(Matrix2d matrix, Point2d p) => p.TransformBy(matrix);

    public Point2d TransformBy(Matrix2d leftSide)
    {
        Point2d result = this;
        GeometryAbi.Point2d_TransformBy((nint)(&result), &leftSide);
        return result;
    }

    public Point2d RotateBy(double angle, Point2d centerPoint)
    {
        Point2d result = this;
        GeometryAbi.Point2d_RotateBy((nint)(&result), angle, &centerPoint);
        return result;
    }

    public Point2d ScaleBy(double scaleFactor, Point2d centerPoint)
    {
        Point2d result = this;
        GeometryAbi.Point2d_ScaleBy((nint)(&result), scaleFactor, &centerPoint);
        return result;
    }

    public double GetDistanceTo(Point2d point)
    {
        Point2d self = this;
        return GeometryAbi.Point2d_DistanceTo((nint)(&self), &point);
    }

    public bool IsEqualTo(Point2d a) => IsEqualTo(a, Tolerance.Global);

    public bool IsEqualTo(Point2d a, Tolerance tolerance)
    {
        Point2d self = this;
        return GeometryAbi.Point2d_IsEqualTo((nint)(&self), &a, &tolerance);
    }

    public static bool operator ==(Point2d a, Point2d b) => a.IsEqualTo(b);
    public static bool operator !=(Point2d a, Point2d b) => !a.IsEqualTo(b);
    public override bool Equals(object? obj) => obj is Point2d p && IsEqualTo(p);

    public override int GetHashCode() =>
        HashCode.Combine(BitConverter.DoubleToInt64Bits(data1), BitConverter.DoubleToInt64Bits(data2));

    public override string ToString() => ToString(null, null);
    public string ToString(IFormatProvider? provider) => ToString(null, provider);
    public string ToString(string? format, IFormatProvider? provider) =>
        GeometryText.Format("({0},{1})", format, provider, data1, data2);
}
