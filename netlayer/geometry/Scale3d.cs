using System;
using System.Runtime.InteropServices;

namespace Orvane.Tessaro.Geometry;

/// <summary>Scale factors along x, y and z, in the host's layout (24 bytes).</summary>
[StructLayout(LayoutKind.Sequential)]
public readonly unsafe struct Scale3d
{
    private readonly double m_x;
    private readonly double m_y;
    private readonly double m_z;

    public Scale3d(double factor) : this(factor, factor, factor) { }

    public Scale3d(double x, double y, double z)
    {
        m_x = x;
        m_y = y;
        m_z = z;
    }

    public Scale3d(double[] xyz)
    {
        GeometryText.Checked(xyz, 3, nameof(xyz));
        m_x = xyz[0];
        m_y = xyz[1];
        m_z = xyz[2];
    }

    internal Scale3d(nint host) => this = *(Scale3d*)host;

    public double X => m_x;
    public double Y => m_y;
    public double Z => m_z;

    public double Coordinate(int i) => (uint)i switch
    {
        0 => m_x,
        1 => m_y,
        2 => m_z,
        _ => throw new ArgumentOutOfRangeException(nameof(i)),
    };

    public double[] ToArray() => [m_x, m_y, m_z];

    // A factor is the uniform scale of that factor.
    public Scale3d MultiplyBy(double factor) => PostMultiplyBy(new Scale3d(factor));
    public static Scale3d operator *(Scale3d scale, double factor) => scale.MultiplyBy(factor);
    public static Scale3d operator *(double factor, Scale3d scale) => scale.MultiplyBy(factor);
    public static Scale3d operator *(Scale3d a, Scale3d b) => a.PostMultiplyBy(b);

    public Scale3d PreMultiplyBy(Scale3d leftSide)
    {
        Scale3d result = this;
        GeometryAbi.Scale3d_PreMultBy((nint)(&result), &leftSide);
        return result;
    }

    public Scale3d PostMultiplyBy(Scale3d rightSide)
    {
        Scale3d result = this;
        GeometryAbi.Scale3d_PostMultBy((nint)(&result), &rightSide);
        return result;
    }

    public Scale3d Inverse()
    {
        Scale3d self = this;
        return GeometryAbi.Scale3d_Inverse((nint)(&self));
    }

    public bool IsProportional() => IsProportional(Tolerance.Global);

    public bool IsProportional(Tolerance tolerance)
    {
        Scale3d self = this;
        return GeometryAbi.Scale3d_IsProportional((nint)(&self), &tolerance);
    }

    public Matrix3d GetMatrix()
    {
        Scale3d self = this;
        Matrix3d matrix = default;
        GeometryAbi.Scale3d_GetMatrix((nint)(&self), &matrix);
        return matrix;
    }

    /// <summary>The factors of a matrix: the lengths of its linear part's columns.</summary>
    public static Scale3d ExtractScale(Matrix3d matrix)
    {
        Scale3d result = default;
        GeometryAbi.Scale3d_ExtractScale((nint)(&result), &matrix);
        return result;
    }

    /// <summary>The factors of the matrix, which it no longer holds on return.</summary>
    public static Scale3d RemoveScale(ref Matrix3d matrix)
    {
        Scale3d result = default;
        Matrix3d removed = matrix;
        GeometryAbi.Scale3d_RemoveScale((nint)(&result), &removed);
        matrix = removed;
        return result;
    }

    public bool IsEqualTo(Scale3d a) => IsEqualTo(a, Tolerance.Global);

    public bool IsEqualTo(Scale3d a, Tolerance tolerance)
    {
        Scale3d self = this;
        return GeometryAbi.Scale3d_IsEqualTo((nint)(&self), &a, &tolerance);
    }

    public static bool operator ==(Scale3d a, Scale3d b) => a.IsEqualTo(b);
    public static bool operator !=(Scale3d a, Scale3d b) => !a.IsEqualTo(b);
    public override bool Equals(object? obj) => obj is Scale3d s && IsEqualTo(s);

    public override int GetHashCode() =>
        HashCode.Combine(BitConverter.DoubleToInt64Bits(m_x), BitConverter.DoubleToInt64Bits(m_y),
                         BitConverter.DoubleToInt64Bits(m_z));

    public override string ToString() => ToString(null);
    public string ToString(IFormatProvider? provider) =>
        GeometryText.Format("({0},{1},{2})", null, provider, m_x, m_y, m_z);
}
