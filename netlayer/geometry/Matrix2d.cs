using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace Orvane.Tessaro.Geometry;

/// <summary>
/// A 3x3 matrix in row-major order, in the host's layout (72 bytes); it
/// acts on a column (x, y, 1), its translation in the last column.
/// </summary>
[StructLayout(LayoutKind.Sequential)]
public readonly unsafe struct Matrix2d
{
    private readonly double data11;
    private readonly double data12;
    private readonly double data13;
    private readonly double data21;
    private readonly double data22;
    private readonly double data23;
    private readonly double data31;
    private readonly double data32;
    private readonly double data33;

    /// <summary>From 9 values, row by row.</summary>
    public Matrix2d(double[] value)
    {
        GeometryText.Checked(value, 9, nameof(value));
        Unsafe.SkipInit(out this);
        fixed (double* first = &data11)
            for (int i = 0; i < 9; i++) first[i] = value[i];
    }

    internal Matrix2d(nint host) => this = *(Matrix2d*)host;

    public double ElementAt(int row, int column)
    {
        CheckIndex(row, column);
        return Unsafe.Add(ref Unsafe.AsRef(in data11), row * 3 + column);
    }

    internal static void CheckIndex(int row, int column)
    {
        if ((uint)row >= 3) throw new ArgumentOutOfRangeException(nameof(row));
        if ((uint)column >= 3) throw new ArgumentOutOfRangeException(nameof(column));
    }

    public double[] ToArray()
    {
        double[] values = new double[9];
        for (int i = 0; i < 9; i++) values[i] = Unsafe.Add(ref Unsafe.AsRef(in data11), i);
        return values;
    }

    public Matrix2d PreMultiplyBy(Matrix2d leftSide)
    {
        Matrix2d result = this;
        GeometryAbi.Matrix2d_PreMultBy((nint)(&result), &leftSide);
        return result;
    }

    public Matrix2d PostMultiplyBy(Matrix2d rightSide)
    {
        Matrix2d result = this;
        GeometryAbi.Matrix2d_PostMultBy((nint)(&result), &rightSide);
        return result;
    }

    /// <summary>a x b.</summary>
    public static Matrix2d operator *(Matrix2d a, Matrix2d b) => a.PostMultiplyBy(b);

    public Matrix2d Inverse()
    {
        Matrix2d self = this;
        return GeometryAbi.Matrix2d_Inverse((nint)(&self));
    }

    public bool IsSingular
    {
        get
        {
            Matrix2d self = this;
            Tolerance tolerance = Tolerance.Global;
            return GeometryAbi.Matrix2d_IsSingular((nint)(&self), &tolerance);
        }
    }

    public Matrix2d Transpose()
    {
        Matrix2d self = this;
        return GeometryAbi.Matrix2d_Transpose((nint)(&self));
    }

    public bool IsUniscaledOrtho() => IsUniscaledOrtho(Tolerance.Global);

    public bool IsUniscaledOrtho(Tolerance tolerance)
    {
        Matrix2d self = this;
        return GeometryAbi.Matrix2d_IsUniScaledOrtho((nint)(&self), &tolerance);
    }

    public bool IsScaledOrtho() => IsScaledOrtho(Tolerance.Global);

    public bool IsScaledOrtho(Tolerance tolerance)
    {
        Matrix2d self = this;
        return GeometryAbi.Matrix2d_IsScaledOrtho((nint)(&self), &tolerance);
    }

    public double GetDeterminant()
    {
        Matrix2d self = this;
        return GeometryAbi.Matrix2d_Det((nint)(&self));
    }

    /// <summary>The largest column length of the linear part.</summary>
    public double GetScale()
    {
        Matrix2d self = this;
        return GeometryAbi.Matrix2d_Scale((nint)(&self));
    }

    public Vector2d Translation
    {
        get
        {
            Matrix2d self = this;
            return GeometryAbi.Matrix2d_Translation((nint)(&self));
        }
    }

    public static Matrix2d Displacement(Vector2d vector) => GeometryAbi.Matrix2d_Displacement(&vector);

    public static Matrix2d Scaling(double scaleAll, Point2d center) => GeometryAbi.Matrix2d_Scaling(scaleAll, &center);

    /// <summary>The half turn about the point.</summary>
    public static Matrix2d Mirroring(Point2d point) => GeometryAbi.Matrix2d_MirroringPoint(&point);

    public bool IsEqualTo(Matrix2d a) => IsEqualTo(a, Tolerance.Global);

    public bool IsEqualTo(Matrix2d a, Tolerance tolerance)
    {
        Matrix2d self = this;
        return GeometryAbi.Matrix2d_IsEqualTo((nint)(&self), &a, &tolerance);
    }

    public static bool operator ==(Matrix2d a, Matrix2d b) => a.IsEqualTo(b);
    public static bool operator !=(Matrix2d a, Matrix2d b) => !a.IsEqualTo(b);
    public override bool Equals(object? obj) => obj is Matrix2d m && IsEqualTo(m);

    public override int GetHashCode()
    {
        HashCode h = default;
        h.Add(BitConverter.DoubleToInt64Bits(data11)); h.Add(BitConverter.DoubleToInt64Bits(data12)); h.Add(BitConverter.DoubleToInt64Bits(data13)); h.Add(BitConverter.DoubleToInt64Bits(data21)); h.Add(BitConverter.DoubleToInt64Bits(data22)); h.Add(BitConverter.DoubleToInt64Bits(data23)); h.Add(BitConverter.DoubleToInt64Bits(data31)); h.Add(BitConverter.DoubleToInt64Bits(data32)); h.Add(BitConverter.DoubleToInt64Bits(data33));
        return h.ToHashCode();
    }

    public override string ToString() => ToString(null, null);
    public string ToString(IFormatProvider? provider) => ToString(null, provider);
    public string ToString(string? format, IFormatProvider? provider) =>
        GeometryText.Format("(({0},{1},{2}),({3},{4},{5}),({6},{7},{8}))", format, provider, ToArray());

    /// <summary>m x this, as PreMultiplyBy (not this x m).</summary>
    public Matrix2d Multiply(Matrix2d matrix) => PreMultiplyBy(matrix);

    /// <summary>The origin and the two axis columns.</summary>
    public CoordinateSystem2d CoordinateSystem2d
    {
        get
        {
            Matrix2d self = this;
            Point2d origin;
            Vector2d e0, e1;
            GeometryAbi.Matrix2d_GetCoordSystem((nint)(&self), &origin, &e0, &e1);
            return new CoordinateSystem2d(origin, e0, e1);
        }
    }

    /// <summary>Whether the matrix keeps angles; fills scale, angle, mirror flag and reflection axis.</summary>
    public bool IsConformal(ref Matrix2dInfo info)
    {
        Matrix2d self = this;
        Conformality values = default;
        bool conformal = GeometryAbi.Matrix2d_IsConformal(&self, ref values);
        info = new Matrix2dInfo(values.scale, values.angle, values.isMirror != 0,
                                new Vector2d(values.reflexX, values.reflexY));
        return conformal;
    }

    public static Matrix2d Rotation(double angle, Point2d center) => GeometryAbi.Matrix2d_Rotation(angle, &center);

    /// <summary>The matrix that carries the first coordinate system onto the second.</summary>
    public static Matrix2d AlignCoordinateSystem(Point2d fromOrigin, Vector2d fromE0, Vector2d fromE1,
                                                 Point2d toOrigin, Vector2d toE0, Vector2d toE1) =>
        GeometryAbi.Matrix2d_AlignCoordSys(&fromOrigin, &fromE0, &fromE1, &toOrigin, &toE0, &toE1);
}
