using System;
using System.Runtime.InteropServices;

namespace Orvane.Tessaro.Geometry;

/// <summary>A vector in space, in the host's layout (24 bytes).</summary>
[StructLayout(LayoutKind.Sequential)]
public readonly unsafe struct Vector3d
{
    private readonly double m_x;
    private readonly double m_y;
    private readonly double m_z;

    public Vector3d(double x, double y, double z)
    {
        m_x = x;
        m_y = y;
        m_z = z;
    }

    public Vector3d(double[] xyz)
    {
        GeometryText.Checked(xyz, 3, nameof(xyz));
        m_x = xyz[0];
        m_y = xyz[1];
        m_z = xyz[2];
    }

    internal Vector3d(nint host) => this = *(Vector3d*)host;

    public static readonly Vector3d XAxis = new(1, 0, 0);
    public static readonly Vector3d YAxis = new(0, 1, 0);
    public static readonly Vector3d ZAxis = new(0, 0, 1);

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

    public static Vector3d operator +(Vector3d a, Vector3d b) => new(a.m_x + b.m_x, a.m_y + b.m_y, a.m_z + b.m_z);
    public static Vector3d operator -(Vector3d a, Vector3d b) => new(a.m_x - b.m_x, a.m_y - b.m_y, a.m_z - b.m_z);
    public static Vector3d operator -(Vector3d a) => a.Negate();
    public static Vector3d operator *(Vector3d a, double value) => new(a.m_x * value, a.m_y * value, a.m_z * value);
    public static Vector3d operator *(double value, Vector3d a) => a * value;
    public static Vector3d operator /(Vector3d a, double value) => new(a.m_x / value, a.m_y / value, a.m_z / value);
    public static Vector3d operator *(Matrix3d matrix, Vector3d a) => a.TransformBy(matrix);
    public Vector3d Add(Vector3d value) => this + value;
    public Vector3d Subtract(Vector3d value) => this - value;
    public Vector3d MultiplyBy(double value) => this * value;
    public Vector3d DivideBy(double value) => this / value;
    public Vector3d Negate() => new(-m_x, -m_y, -m_z);
    public double DotProduct(Vector3d v) => m_x * v.m_x + m_y * v.m_y + m_z * v.m_z;
    public double LengthSqrd => m_x * m_x + m_y * m_y + m_z * m_z;

    public Vector3d TransformBy(Matrix3d leftSide)
    {
        Vector3d result = this;
        GeometryAbi.Vector3d_TransformBy((nint)(&result), &leftSide);
        return result;
    }

    public Vector3d RotateBy(double angle, Vector3d axis)
    {
        Vector3d result = this;
        GeometryAbi.Vector3d_RotateBy((nint)(&result), angle, &axis);
        return result;
    }

    public Vector3d Mirror(Vector3d normalToPlane)
    {
        Vector3d result = this;
        GeometryAbi.Vector3d_Mirror((nint)(&result), &normalToPlane);
        return result;
    }

    public double GetAngleTo(Vector3d vector)
    {
        Vector3d self = this;
        return GeometryAbi.Vector3d_AngleTo((nint)(&self), &vector);
    }

    public double GetAngleTo(Vector3d vector, Vector3d referenceVector)
    {
        Vector3d self = this;
        return GeometryAbi.Vector3d_AngleAbout((nint)(&self), &vector, &referenceVector);
    }

    public Vector3d GetNormal() => GetNormal(Tolerance.Global);

    public Vector3d GetNormal(Tolerance tolerance)
    {
        Vector3d self = this;
        return GeometryAbi.Vector3d_Normal((nint)(&self), &tolerance);
    }

    public double Length
    {
        get
        {
            Vector3d self = this;
            return GeometryAbi.Vector3d_Length((nint)(&self));
        }
    }

    public bool IsUnitLength() => IsUnitLength(Tolerance.Global);

    public bool IsUnitLength(Tolerance tolerance)
    {
        Vector3d self = this;
        return GeometryAbi.Vector3d_IsUnitLength((nint)(&self), &tolerance);
    }

    public bool IsZeroLength() => IsZeroLength(Tolerance.Global);

    public bool IsZeroLength(Tolerance tolerance)
    {
        Vector3d self = this;
        return GeometryAbi.Vector3d_IsZeroLength((nint)(&self), &tolerance);
    }

    public bool IsParallelTo(Vector3d vector) => IsParallelTo(vector, Tolerance.Global);

    public bool IsParallelTo(Vector3d vector, Tolerance tolerance)
    {
        Vector3d self = this;
        return GeometryAbi.Vector3d_IsParallelTo((nint)(&self), &vector, &tolerance);
    }

    public bool IsCodirectionalTo(Vector3d vector) => IsCodirectionalTo(vector, Tolerance.Global);

    public bool IsCodirectionalTo(Vector3d vector, Tolerance tolerance)
    {
        Vector3d self = this;
        return GeometryAbi.Vector3d_IsCodirectionalTo((nint)(&self), &vector, &tolerance);
    }

    public bool IsPerpendicularTo(Vector3d vector) => IsPerpendicularTo(vector, Tolerance.Global);

    public bool IsPerpendicularTo(Vector3d vector, Tolerance tolerance)
    {
        Vector3d self = this;
        return GeometryAbi.Vector3d_IsPerpendicularTo((nint)(&self), &vector, &tolerance);
    }

    public Vector3d GetPerpendicularVector()
    {
        Vector3d self = this;
        return GeometryAbi.Vector3d_PerpVector((nint)(&self));
    }

    public Vector3d CrossProduct(Vector3d vector)
    {
        Vector3d self = this;
        return GeometryAbi.Vector3d_CrossProduct((nint)(&self), &vector);
    }

    public Vector3d ProjectTo(Vector3d planeNormal, Vector3d projectDirection)
    {
        Vector3d self = this;
        return GeometryAbi.Vector3d_Project((nint)(&self), &planeNormal, &projectDirection);
    }

    public Vector3d OrthoProjectTo(Vector3d planeNormal)
    {
        Vector3d self = this;
        return GeometryAbi.Vector3d_OrthoProject((nint)(&self), &planeNormal);
    }

    public int LargestElement
    {
        get
        {
            Vector3d self = this;
            return GeometryAbi.Vector3d_LargestElement((nint)(&self));
        }
    }

    public bool IsEqualTo(Vector3d a) => IsEqualTo(a, Tolerance.Global);

    public bool IsEqualTo(Vector3d a, Tolerance tolerance)
    {
        Vector3d self = this;
        return GeometryAbi.Vector3d_IsEqualTo((nint)(&self), &a, &tolerance);
    }

    public static bool operator ==(Vector3d a, Vector3d b) => a.IsEqualTo(b);
    public static bool operator !=(Vector3d a, Vector3d b) => !a.IsEqualTo(b);
    public override bool Equals(object? obj) => obj is Vector3d v && IsEqualTo(v);

    public override int GetHashCode() =>
        HashCode.Combine(BitConverter.DoubleToInt64Bits(m_x), BitConverter.DoubleToInt64Bits(m_y),
                         BitConverter.DoubleToInt64Bits(m_z));

    public override string ToString() => ToString(null, null);
    public string ToString(IFormatProvider? provider) => ToString(null, provider);
    public string ToString(string? format, IFormatProvider? provider) =>
        GeometryText.Format("({0},{1},{2})", format, provider, m_x, m_y, m_z);
}
