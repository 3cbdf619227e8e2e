using System;
using System.Runtime.InteropServices;

namespace Orvane.Tessaro.Geometry;

/// <summary>A point in space, in the host's layout (24 bytes).</summary>
[StructLayout(LayoutKind.Sequential)]
public readonly unsafe struct Point3d
{
    private readonly double data1;
    private readonly double data2;
    private readonly double data3;

    public Point3d(double x, double y, double z)
    {
        data1 = x;
        data2 = y;
        data3 = z;
    }

    public Point3d(double[] xyz)
    {
        GeometryText.Checked(xyz, 3, nameof(xyz));
        data1 = xyz[0];
        data2 = xyz[1];
        data3 = xyz[2];
    }

    internal Point3d(nint host) => this = *(Point3d*)host;

    public static readonly Point3d Origin;

    public double X => data1;
    public double Y => data2;
    public double Z => data3;

    public double Coordinate(int i) => (uint)i switch
    {
        0 => data1,
        1 => data2,
        2 => data3,
        _ => throw new ArgumentOutOfRangeException(nameof(i)),
    };

    public double[] ToArray() => [data1, data2, data3];

    public Vector3d GetAsVector() => new(data1, data2, data3);
    public Vector3d GetVectorTo(Point3d point) => point - this;
    public Point3d Add(Vector3d value) => this + value;
    public Point3d Subtract(Vector3d value) => this - value;
    public Point3d MultiplyBy(double value) => new(data1 * value, data2 * value, data3 * value);
    public Point3d DivideBy(double value) => new(data1 / value, data2 / value, data3 / value);

    public static Point3d operator +(Point3d p, Vector3d v) => new(p.X + v.X, p.Y + v.Y, p.Z + v.Z);
    public static Point3d operator -(Point3d p, Vector3d v) => new(p.X - v.X, p.Y - v.Y, p.Z - v.Z);
    public static Vector3d operator -(Point3d p, Point3d q) => new(p.X - q.X, p.Y - q.Y, p.Z - q.Z);
    public static Point3d operator *(Point3d p, double value) => p.MultiplyBy(value);
    public static Point3d operator *(double value, Point3d p) => p.MultiplyBy(value);
    public static Point3d operator /(Point3d p, double value) => p.DivideBy(value);
    public static Point3d operator *(Matrix3d matrix, Point3d p) => p.TransformBy(matrix);

    public Point3d TransformBy(Matrix3d leftSide)
    {
        Point3d result = this;
        GeometryAbi.Point3d_TransformBy((nint)(&result), &leftSide);
        return result;
    }

    public Point3d RotateBy(double angle, Vector3d vector, Point3d centerPoint)
    {
        Point3d result = this;
        GeometryAbi.Point3d_RotateBy((nint)(&result), angle, &vector, &centerPoint);
        return result;
    }

    public Point3d ScaleBy(double scaleFactor, Point3d centerPoint)
    {
        Point3d result = this;
        GeometryAbi.Point3d_ScaleBy((nint)(&result), scaleFactor, &centerPoint);
        return result;
    }

    public double DistanceTo(Point3d point)
    {
        Point3d self = this;
        return GeometryAbi.Point3d_DistanceTo((nint)(&self), &point);
    }

    public bool IsEqualTo(Point3d a) => IsEqualTo(a, Tolerance.Global);

    public bool IsEqualTo(Point3d a, Tolerance tolerance)
    {
        Point3d self = this;
        return GeometryAbi.Point3d_IsEqualTo((nint)(&self), &a, &tolerance);
    }

    public static bool operator ==(Point3d a, Point3d b) => a.IsEqualTo(b);
    public static bool operator !=(Point3d a, Point3d b) => !a.IsEqualTo(b);
    public override bool Equals(object? obj) => obj is Point3d p && IsEqualTo(p);

    public override int GetHashCode() =>
        HashCode.Combine(BitConverter.DoubleToInt64Bits(data1), BitConverter.DoubleToInt64Bits(data2),
                         BitConverter.DoubleToInt64Bits(data3));

    public override string ToString() => ToString(null, null);
    public string ToString(IFormatProvider? provider) => ToString(null, provider);
    public string ToString(string? format, IFormatProvider? provider) =>
        GeometryText.Format("({0},{1},{2})", format, provider, data1, data2, data3);
}
