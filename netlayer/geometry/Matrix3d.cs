using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace Orvane.Tessaro.Geometry;

/// <summary>
/// A 4x4 matrix in row-major order, in the host's layout (128 bytes); it
/// acts on a column (x, y, z, 1), its translation in the last column.
/// </summary>
[StructLayout(LayoutKind.Sequential)]
public readonly unsafe struct Matrix3d
{
    private readonly double data11;
    private readonly double data12;
    private readonly double data13;
    private readonly double data14;
    private readonly double data21;
    private readonly double data22;
    private readonly double data23;
    private readonly double data24;
    private readonly double data31;
    private readonly double data32;
    private readonly double data33;
    private readonly double data34;
    private readonly double data41;
    private readonly double data42;
    private readonly double data43;
    private readonly double data44;

    /// <summary>From 16 values, row by row.</summary>
    public Matrix3d(double[] value)
    {
        GeometryText.Checked(value, 16, nameof(value));
        Unsafe.SkipInit(out this);
        fixed (double* first = &data11)
            for (int i = 0; i < 16; i++) first[i] = value[i];
    }

    internal Matrix3d(nint host) => this = *(Matrix3d*)host;

    public double ElementAt(int row, int column)
    {
        CheckIndex(row, column);
        return Unsafe.Add(ref Unsafe.AsRef(in data11), row * 4 + column);
    }

    internal static void CheckIndex(int row, int column)
    {
        if ((uint)row >= 4) throw new ArgumentOutOfRangeException(nameof(row));
        if ((uint)column >= 4) throw new ArgumentOutOfRangeException(nameof(column));
    }

    public double[] ToArray()
    {
        double[] values = new double[16];
        for (int i = 0; i < 16; i++) values[i] = Unsafe.Add(ref Unsafe.AsRef(in data11), i);
        return values;
    }

    public Matrix3d PreMultiplyBy(Matrix3d leftSide)
    {
        Matrix3d result = this;
        GeometryAbi.Matrix3d_PreMultBy((nint)(&result), &leftSide);
        return result;
    }

    public Matrix3d PostMultiplyBy(Matrix3d rightSide)
    {
        Matrix3d result = this;
        GeometryAbi.Matrix3d_PostMultBy((nint)(&result), &rightSide);
        return result;
    }

    /// <summary>a x b.</summary>
    public static Matrix3d operator *(Matrix3d a, Matrix3d b) => a.PostMultiplyBy(b);

    public Matrix3d Inverse()
    {
        Matrix3d self = this;
        return GeometryAbi.Matrix3d_Inverse((nint)(&self));
    }

    public bool IsSingular
    {
        get
        {
            Matrix3d self = this;
            Tolerance tolerance = Tolerance.Global;
            return GeometryAbi.Matrix3d_IsSingular((nint)(&self), &tolerance);
        }
    }

    public Matrix3d Transpose()
    {
        Matrix3d self = this;
        return GeometryAbi.Matrix3d_Transpose((nint)(&self));
    }

    public bool IsUniscaledOrtho() => IsUniscaledOrtho(Tolerance.Global);

    public bool IsUniscaledOrtho(Tolerance tolerance)
    {
        Matrix3d self = this;
        return GeometryAbi.Matrix3d_IsUniScaledOrtho((nint)(&self), &tolerance);
    }

    public bool IsScaledOrtho() => IsScaledOrtho(Tolerance.Global);

    public bool IsScaledOrtho(Tolerance tolerance)
    {
        Matrix3d self = this;
        return GeometryAbi.Matrix3d_IsScaledOrtho((nint)(&self), &tolerance);
    }

    public double GetDeterminant()
    {
        Matrix3d self = this;
        return GeometryAbi.Matrix3d_Det((nint)(&self));
    }

    /// <summary>The largest column length of the linear part.</summary>
    public double GetScale()
    {
        Matrix3d self = this;
        return GeometryAbi.Matrix3d_Scale((nint)(&self));
    }

    public Vector3d Translation
    {
        get
        {
            Matrix3d self = this;
            return GeometryAbi.Matrix3d_Translation((nint)(&self));
        }
    }

    public static Matrix3d Displacement(Vector3d vector) => GeometryAbi.Matrix3d_Displacement(&vector);

    public static Matrix3d Scaling(double scaleAll, Point3d center) => GeometryAbi.Matrix3d_Scaling(scaleAll, &center);

    /// <summary>The half turn about the point.</summary>
    public static Matrix3d Mirroring(Point3d point) => GeometryAbi.Matrix3d_MirroringPoint(&point);

    public bool IsEqualTo(Matrix3d a) => IsEqualTo(a, Tolerance.Global);

    public bool IsEqualTo(Matrix3d a, Tolerance tolerance)
    {
        Matrix3d self = this;
        return GeometryAbi.Matrix3d_IsEqualTo((nint)(&self), &a, &tolerance);
    }

    public static bool operator ==(Matrix3d a, Matrix3d b) => a.IsEqualTo(b);
    public static bool operator !=(Matrix3d a, Matrix3d b) => !a.IsEqualTo(b);
    public override bool Equals(object? obj) => obj is Matrix3d m && IsEqualTo(m);

    public override int GetHashCode()
    {
        HashCode h = default;
        h.Add(BitConverter.DoubleToInt64Bits(data11)); h.Add(BitConverter.DoubleToInt64Bits(data12)); h.Add(BitConverter.DoubleToInt64Bits(data13)); h.Add(BitConverter.DoubleToInt64Bits(data14)); h.Add(BitConverter.DoubleToInt64Bits(data21)); h.Add(BitConverter.DoubleToInt64Bits(data22)); h.Add(BitConverter.DoubleToInt64Bits(data23)); h.Add(BitConverter.DoubleToInt64Bits(data24)); h.Add(BitConverter.DoubleToInt64Bits(data31)); h.Add(BitConverter.DoubleToInt64Bits(data32)); h.Add(BitConverter.DoubleToInt64Bits(data33)); h.Add(BitConverter.DoubleToInt64Bits(data34)); h.Add(BitConverter.DoubleToInt64Bits(data41)); h.Add(BitConverter.DoubleToInt64Bits(data42)); h.Add(BitConverter.DoubleToInt64Bits(data43)); h.Add(BitConverter.DoubleToInt64Bits(data44));
        return h.ToHashCode();
    }

    public override string ToString() => ToString(null, null);
    public string ToString(IFormatProvider? provider) => ToString(null, provider);
    public string ToString(string? format, IFormatProvider? provider) =>
        GeometryText.Format("(({0},{1},{2},{3}),({4},{5},{6},{7}),({8},{9},{10},{11}),({12},{13},{14},{15}))", format, provider, ToArray());

    /// <summary>A copy of the host's identity.</summary>
    public static Matrix3d Identity => GeometryAbi.Matrix3d_Identity();

    /// <summary>The largest absolute row sum.</summary>
    public double Normal
    {
        get
        {
            Matrix3d self = this;
            return GeometryAbi.Matrix3d_Norm((nint)(&self));
        }
    }

    /// <summary>
    /// Whether the host can invert this matrix within the tolerance's
    /// equal-vector value; the argument takes no part in the answer.
    /// </summary>
    public bool IsInverse(Matrix3d matrix) => IsInverse(matrix, Tolerance.Global);

    public bool IsInverse(Matrix3d matrix, Tolerance tolerance)
    {
        _ = matrix;
        Matrix3d self = this;
        Matrix3d inverse = default;
        return GeometryAbi.Matrix3d_InvertWithin((nint)(&self), &inverse, tolerance.EqualVector);
    }

    /// <summary>The origin and the three axis columns.</summary>
    public CoordinateSystem3d CoordinateSystem3d
    {
        get
        {
            Matrix3d self = this;
            Point3d origin;
            Vector3d x, y, z;
            GeometryAbi.Matrix3d_GetCoordSystem((nint)(&self), &origin, &x, &y, &z);
            return new CoordinateSystem3d(origin, x, y, z);
        }
    }

    public static Matrix3d Rotation(double angle, Vector3d axis, Point3d center) =>
        GeometryAbi.Matrix3d_Rotation(angle, &axis, &center);

    public static Matrix3d WorldToPlane(Vector3d normal) => GeometryAbi.Matrix3d_WorldToPlane(&normal);

    public static Matrix3d PlaneToWorld(Vector3d normal) => GeometryAbi.Matrix3d_PlaneToWorld(&normal);

    /// <summary>The matrix that carries the first coordinate system onto the second.</summary>
    public static Matrix3d AlignCoordinateSystem(Point3d fromOrigin, Vector3d fromXAxis, Vector3d fromYAxis,
                                                 Vector3d fromZAxis, Point3d toOrigin, Vector3d toXAxis,
                                                 Vector3d toYAxis, Vector3d toZAxis) =>
        GeometryAbi.Matrix3d_AlignCoordSys(&fromOrigin, &fromXAxis, &fromYAxis, &fromZAxis, &toOrigin, &toXAxis,
                                           &toYAxis, &toZAxis);
}
