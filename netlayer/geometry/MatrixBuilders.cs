using System.Runtime.CompilerServices;

namespace Orvane.Tessaro.Geometry;

/// <summary>A matrix built element by element; starts all zero, not the identity.</summary>
public sealed class Matrix3dBuilder
{
    private Matrix3d m_value;

    public Matrix3dBuilder() { }
    public Matrix3dBuilder(Matrix3d value) => m_value = value;

    /// <summary>Reads through the matrix; writes into this builder's copy.</summary>
    public ref double ElementAt(int row, int column)
    {
        Matrix3d.CheckIndex(row, column);
        return ref Unsafe.Add(ref Unsafe.As<Matrix3d, double>(ref m_value), row * 4 + column);
    }

    public Matrix3d ToMatrix3d() => m_value;
}

/// <summary>A 2D matrix built element by element; starts all zero, not the identity.</summary>
public sealed class Matrix2dBuilder
{
    private Matrix2d m_value;

    public Matrix2dBuilder() { }
    public Matrix2dBuilder(Matrix2d value) => m_value = value;

    /// <summary>Reads through the matrix; writes into this builder's copy.</summary>
    public ref double ElementAt(int row, int column)
    {
        Matrix2d.CheckIndex(row, column);
        return ref Unsafe.Add(ref Unsafe.As<Matrix2d, double>(ref m_value), row * 3 + column);
    }

    public Matrix2d ToMatrix2d() => m_value;
}
