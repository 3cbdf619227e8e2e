using System;
using System.Runtime.InteropServices;

namespace Orvane.Tessaro.Geometry;

/// <summary>A vector in the plane, in the host's layout (16 bytes).</summary>
[StructLayout(LayoutKind.Sequential)]
public readonly unsafe struct Vector2d
{
    private readonly double m_x;
    private readonly double m_y;

    public Vector2d(double x, double y)
    {
        m_x = x;
        m_y = y;
    }

    public Vector2d(double[] xy)
    {
        GeometryText.Checked(xy, 2, nameof(xy));
        m_x = xy[0];
        m_y = xy[1];
    }

    internal Vector2d(nint host) => this = *(Vector2d*)host;

    public static readonly Vector2d XAxis = new(1, 0);
    public static readonly Vector2d YAxis = new(0, 1);

    public double X => m_x;
    public double Y => m_y;

    public double Coordinate(int i) => (uint)i switch
    {
        0 => m_x,
        1 => m_y,
        _ => throw new ArgumentOutOfRangeException(nameof(i)),
    };

    public double[] ToArray() => [m_x, m_y];

    public static Vector2d operator +(Vector2d a, Vector2d b) => new(a.m_x + b.m_x, a.m_y + b.m_y);
    public static Vector2d operator -(Vector2d a, Vector2d b) => new(a.m_x - b.m_x, a.m_y - b.m_y);
    public static Vector2d operator -(Vector2d a) => a.Negate();
    public static Vector2d operator *(Vector2d a, double value) => new(a.m_x * value, a.m_y * value);
    public static Vector2d operator *(double value, Vector2d a) => a * value;
    public static Vector2d operator /(Vector2d a, double value) => new(a.m_x / value, a.m_y / value);
    public static Vector2d operator *(Matrix2d matrix, Vector2d a) => a.TransformBy(matrix);
    public Vector2d Add(Vector2d value) => this + value;
    public Vector2d Subtract(Vector2d value) => this - value;
    public Vector2d MultiplyBy(double value) => this * value;
    public Vector2d DivideBy(double value) => this / value;
    public Vector2d Negate() => new(-m_x, -m_y);
    public double DotProduct(Vector2d v) => m_x * v.m_x + m_y * v.m_y;
    public double LengthSqrd => m_x * m_x + m_y * m_y;
    public Vector2d GetPerpendicularVector() => new(-m_y, m_x);

    public Vector2d TransformBy(Matrix2d leftSide)
    {
        Vector2d result = this;
        GeometryAbi.Vector2d_TransformBy((nint)(&result), &leftSide);
        return result;
    }

    public Vector2d RotateBy(double angle)
    {
        Vector2d result = this;
        GeometryAbi.Vector2d_RotateBy((nint)(&result), angle);
        return result;
    }

    public Vector2d Mirror(Vector2d line)
    {
        Vector2d result = this;
        GeometryAbi.Vector2d_Mirror((nint)(&result), &line);
        return result;
    }

    public double Angle
    {
        get
        {
            Vector2d self = this;
            return GeometryAbi.Vector2d_Angle((nint)(&self));
        }
    }

    public double GetAngleTo(Vector2d vector)
    {
        Vector2d self = this;
        return GeometryAbi.Vector2d_AngleTo((nint)(&self), &vector);
    }

    public Vector2d GetNormal() => GetNormal(Tolerance.Global);

    public Vector2d GetNormal(Tolerance tolerance)
    {
        Vector2d self = this;
        return GeometryAbi.Vector2d_Normal((nint)(&self), &tolerance);
    }

    public double Length
    {
        get
        {
            Vector2d self = this;
            return GeometryAbi.Vector2d_Length((nint)(&self));
        }
    }

    public bool IsUnitLength() => IsUnitLength(Tolerance.Global);

    public bool IsUnitLength(Tolerance tolerance)
    {
        Vector2d self = this;
        return GeometryAbi.Vector2d_IsUnitLength((nint)(&self), &tolerance);
    }

    public bool IsZeroLength() => IsZeroLength(Tolerance.Global);

    public bool IsZeroLength(Tolerance tolerance)
    {
        Vector2d self = this;
        return GeometryAbi.Vector2d_IsZeroLength((nint)(&self), &tolerance);
    }

    public bool IsParallelTo(Vector2d vector) => IsParallelTo(vector, Tolerance.Global);

    public bool IsParallelTo(Vector2d vector, Tolerance tolerance)
    {
        Vector2d self = this;
        return GeometryAbi.Vector2d_IsParallelTo((nint)(&self), &vector, &tolerance);
    }

    public bool IsCodirectionalTo(Vector2d vector) => IsCodirectionalTo(vector, Tolerance.Global);

    public bool IsCodirectionalTo(Vector2d vector, Tolerance tolerance)
    {
        Vector2d self = this;
        return GeometryAbi.Vector2d_IsCodirectionalTo((nint)(&self), &vector, &tolerance);
    }

    public bool IsPerpendicularTo(Vector2d vector) => IsPerpendicularTo(vector, Tolerance.Global);

    public bool IsPerpendicularTo(Vector2d vector, Tolerance tolerance)
    {
        Vector2d self = this;
        return GeometryAbi.Vector2d_IsPerpendicularTo((nint)(&self), &vector, &tolerance);
    }

    public bool IsEqualTo(Vector2d a) => IsEqualTo(a, Tolerance.Global);

    public bool IsEqualTo(Vector2d a, Tolerance tolerance)
    {
        Vector2d self = this;
        return GeometryAbi.Vector2d_IsEqualTo((nint)(&self), &a, &tolerance);
    }

    public static bool operator ==(Vector2d a, Vector2d b) => a.IsEqualTo(b);
    public static bool operator !=(Vector2d a, Vector2d b) => !a.IsEqualTo(b);
    public override bool Equals(object? obj) => obj is Vector2d v && IsEqualTo(v);

    public override int GetHashCode() =>
        HashCode.Combine(BitConverter.DoubleToInt64Bits(m_x), BitConverter.DoubleToInt64Bits(m_y));

    public override string ToString() => ToString(null, null);
    public string ToString(IFormatProvider? provider) => ToString(null, provider);
    public string ToString(string? format, IFormatProvider? provider) =>
        GeometryText.Format("({0},{1})", format, provider, m_x, m_y);
}
