using System;
using System.Runtime.InteropServices;

namespace Orvane.Tessaro.Geometry;

/// <summary>Scale factors along x and y, in the host's layout (16 bytes).</summary>
[StructLayout(LayoutKind.Sequential)]
public readonly unsafe struct Scale2d
{
    private readonly double m_x;
    private readonly double m_y;

    public Scale2d(double factor) : this(factor, factor) { }

    public Scale2d(double x, double y)
    {
        m_x = x;
        m_y = y;
    }

    public Scale2d(double[] xy)
    {
        GeometryText.Checked(xy, 2, nameof(xy));
        m_x = xy[0];
        m_y = xy[1];
    }

    internal Scale2d(nint host) => this = *(Scale2d*)host;

    public double X => m_x;
    public double Y => m_y;

    public double Coordinate(int i) => (uint)i switch
    {
        0 => m_x,
        1 => m_y,
        _ => throw new ArgumentOutOfRangeException(nameof(i)),
    };

    public double[] ToArray() => [m_x, m_y];

    // A factor is the uniform scale of that factor.
    public Scale2d MultiplyBy(double factor) => PostMultiplyBy(new Scale2d(factor));
    public static Scale2d operator *(Scale2d scale, double factor) => scale.MultiplyBy(factor);
    public static Scale2d operator *(double factor, Scale2d scale) => scale.MultiplyBy(factor);
    public static Scale2d operator *(Scale2d a, Scale2d b) => a.PostMultiplyBy(b);

    public Scale2d PreMultiplyBy(Scale2d leftSide)
    {
        Scale2d result = this;
        GeometryAbi.Scale2d_PreMultBy((nint)(&result), &leftSide);
        return result;
    }

    public Scale2d PostMultiplyBy(Scale2d rightSide)
    {
        Scale2d result = this;
        GeometryAbi.Scale2d_PostMultBy((nint)(&result), &rightSide);
        return result;
    }

    public Scale2d Inverse()
    {
        Scale2d self = this;
        return GeometryAbi.Scale2d_Inverse((nint)(&self));
    }

    public bool IsProportional() => IsProportional(Tolerance.Global);

    public bool IsProportional(Tolerance tolerance)
    {
        Scale2d self = this;
        return GeometryAbi.Scale2d_IsProportional((nint)(&self), &tolerance);
    }

    public Matrix2d GetMatrix()
    {
        Scale2d self = this;
        Matrix2d matrix = default;
        GeometryAbi.Scale2d_GetMatrix((nint)(&self), &matrix);
        return matrix;
    }

    /// <summary>The factors of a matrix: the lengths of its linear part's columns.</summary>
    public static Scale2d ExtractScale(Matrix2d matrix)
    {
        Scale2d result = default;
        GeometryAbi.Scale2d_ExtractScale((nint)(&result), &matrix);
        return result;
    }

    /// <summary>The factors of the matrix, which it no longer holds on return.</summary>
    public static Scale2d RemoveScale(ref Matrix2d matrix)
    {
        Scale2d result = default;
        Matrix2d removed = matrix;
        GeometryAbi.Scale2d_RemoveScale((nint)(&result), &removed);
        matrix = removed;
        return result;
    }

    public bool IsEqualTo(Scale2d a) => IsEqualTo(a, Tolerance.Global);

    public bool IsEqualTo(Scale2d a, Tolerance tolerance)
    {
        Scale2d self = this;
        return GeometryAbi.Scale2d_IsEqualTo((nint)(&self), &a, &tolerance);
    }

    public static bool operator ==(Scale2d a, Scale2d b) => a.IsEqualTo(b);
    public static bool operator !=(Scale2d a, Scale2d b) => !a.IsEqualTo(b);
    public override bool Equals(object? obj) => obj is Scale2d s && IsEqualTo(s);

    public override int GetHashCode() =>
        HashCode.Combine(BitConverter.DoubleToInt64Bits(m_x), BitConverter.DoubleToInt64Bits(m_y));

    public override string ToString() => ToString(null);
    public string ToString(IFormatProvider? provider) =>
        GeometryText.Format("({0},{1})", null, provider, m_x, m_y);
}
