using System;
using Orvane.Tessaro.Geometry;
using Xunit;

// The global tolerance is process-wide: no test runs beside another.
[assembly: CollectionBehavior(DisableTestParallelization = true)]

namespace Orvane.Tessaro.Geometry.Tests;

public class TransformTests
{
    private static readonly Tolerance Tight = new(1e-12, 1e-12);

    private static void Near(Point3d expected, Point3d actual) =>
        Assert.True(expected.IsEqualTo(actual, Tight), $"expected {expected}, got {actual}");

    private static void Near(Matrix3d expected, Matrix3d actual) =>
        Assert.True(expected.IsEqualTo(actual, Tight), $"expected {expected}, got {actual}");

    // Turns about an axis through a centre, against the closed form.
    public static TheoryData<double, double[], double[], double[], double[]> Turns => new()
    {
        { Math.PI / 2, [0, 0, 1], [0, 0, 0], [1, 0, 0], [0, 1, 0] },
        { Math.PI / 2, [1, 0, 0], [0, 0, 0], [0, 1, 0], [0, 0, 1] },
        { Math.PI / 2, [0, 0, 1], [1, 1, 0], [2, 1, 0], [1, 2, 0] },
        { 0.3, [0, 0, 5], [0, 0, 0], [2, 0, 7], [2 * Math.Cos(0.3), 2 * Math.Sin(0.3), 7] },
        { Math.PI, [0, 1, 0], [0, 0, 0], [1, 2, 3], [-1, 2, -3] },
    };

    [Theory]
    [MemberData(nameof(Turns))]
    public void ATurnMatrixMovesPointsAsTheClosedFormSays(double angle, double[] axis, double[] center,
                                                          double[] point, double[] expected)
    {
        Matrix3d turn = Matrix3d.Rotation(angle, new Vector3d(axis), new Point3d(center));
        Point3d p = new(point);
        Near(new Point3d(expected), turn * p);
        Near(new Point3d(expected), p.TransformBy(turn));
        Near(new Point3d(expected), p.RotateBy(angle, new Vector3d(axis), new Point3d(center)));
        Assert.Equal(point, p.ToArray());  // the receiver is unchanged
    }

    [Fact]
    public void AGeneralMatrixActsOnPointsWithTranslationAndOnVectorsWithout()
    {
        double[] e = [2, -1, 0.5, 10, 0.25, 3, -2, 20, 1, 1, 4, 30, 0, 0, 0, 1];
        Matrix3d m = new(e);
        Point3d p = new(1, 2, 3);
        double[] moved = new double[3];
        for (int r = 0; r < 3; r++)
            moved[r] = e[r * 4] * 1 + e[r * 4 + 1] * 2 + e[r * 4 + 2] * 3 + e[r * 4 + 3];
        Near(new Point3d(moved), p.TransformBy(m));
        Vector3d v = new Vector3d(1, 2, 3).TransformBy(m);
        Assert.True(v.IsEqualTo(new Vector3d(moved[0] - 10, moved[1] - 20, moved[2] - 30), Tight));
        for (int i = 0; i < 16; i++) Assert.Equal(e[i], m.ElementAt(i / 4, i % 4));
    }

    [Fact]
    public void ProductsInverseAndTransposeFollowTheAlgebra()
    {
        Matrix3d turn = Matrix3d.Rotation(0.7, new Vector3d(1, 2, 2), new Point3d(1, 0, -1));
        Matrix3d move = Matrix3d.Displacement(new Vector3d(3, 0, 0));
        Point3d p = new(1, 1, 1);
        // a * b applies b first.
        Near(p.TransformBy(move).TransformBy(turn), (turn * move) * p);
        Near(turn * move, move.PreMultiplyBy(turn));
        Near(turn * move, turn.PostMultiplyBy(move));
        Near(Matrix3d.Identity, turn * turn.Inverse());
        Matrix3d linear = Matrix3d.Rotation(0.7, new Vector3d(1, 2, 2), Point3d.Origin);
        Near(linear.Inverse(), linear.Transpose());
        Assert.Equal(27, Matrix3d.Scaling(3, new Point3d(5, 5, 5)).GetDeterminant(), 12);
        Assert.True(Matrix3d.Scaling(3, Point3d.Origin).IsUniscaledOrtho());
        Assert.True(new Scale3d(1, 2, 3).GetMatrix().IsScaledOrtho());
        Assert.False(new Scale3d(1, 2, 3).GetMatrix().IsUniscaledOrtho());
        Assert.Equal(3, new Scale3d(1, 2, 3).GetMatrix().GetScale(), 12);
        Assert.True(move.Translation.IsEqualTo(new Vector3d(3, 0, 0)));
        Near(new Point3d(-1, -2, -3), Matrix3d.Mirroring(Point3d.Origin) * new Point3d(1, 2, 3));
    }

    [Fact]
    public void IsInverseAsksWhetherTheReceiverInvertsWhateverTheArgument()
    {
        Matrix3d singular = new Scale3d(1, 1, 0).GetMatrix();
        Matrix3d regular = Matrix3d.Rotation(1, Vector3d.ZAxis, Point3d.Origin);
        Assert.False(singular.IsInverse(regular));
        Assert.False(singular.IsInverse(singular.Transpose()));
        Assert.True(regular.IsInverse(singular));
        Assert.True(regular.IsInverse(regular.Inverse(), new Tolerance(1e-10, 1e-10)));
        Assert.True(singular.IsSingular);
        Assert.False(regular.IsSingular);
    }

    [Fact]
    public void RemoveScaleOfAScaledTurnLeavesDeterminantOneAndReturnsTheFactors()
    {
        Matrix3d turn = Matrix3d.Rotation(0.4, new Vector3d(0, 1, 1), Point3d.Origin);
        Matrix3d scaled = turn * new Scale3d(2, 3, 5).GetMatrix();
        Matrix3d m = scaled;
        Scale3d factors = Scale3d.RemoveScale(ref m);
        Assert.True(factors.IsEqualTo(new Scale3d(2, 3, 5), Tight), factors.ToString());
        Assert.Equal(1, m.GetDeterminant(), 12);
        Near(turn, m);
        Near(scaled, m * factors.GetMatrix());
        Assert.True(Scale3d.ExtractScale(scaled).IsEqualTo(factors, Tight));

        Matrix2d turn2 = Matrix2d.Rotation(0.4, Point2d.Origin);
        Matrix2d m2 = turn2 * new Scale2d(4, 0.5).GetMatrix();
        Scale2d factors2 = Scale2d.RemoveScale(ref m2);
        Assert.True(factors2.IsEqualTo(new Scale2d(4, 0.5), Tight));
        Assert.Equal(1, m2.GetDeterminant(), 12);
        Assert.True(m2.IsEqualTo(turn2, Tight));
    }

    [Fact]
    public void ScaleFactorsMultiplyFactorByFactorThroughTheHost()
    {
        Scale3d a = new(2, 3, 4);
        Scale3d b = new(0.5, 2, -1);
        Assert.Equal(new[] { 1.0, 6, -4 }, (a * b).ToArray());
        Assert.Equal(new[] { 1.0, 6, -4 }, a.PreMultiplyBy(b).ToArray());
        Assert.Equal(new[] { 6.0, 9, 12 }, (3 * a).ToArray());
        Assert.Equal(new[] { 0.5, 1 / 3.0, 0.25 }, a.Inverse().ToArray());
        Assert.False(a.IsProportional());
        Assert.True(new Scale3d(7).IsProportional());
        Assert.Equal(new[] { 2.0, 3 }, new Scale2d(1, 1.5).MultiplyBy(2).ToArray());
    }

    [Fact]
    public void Matrix2dMultiplyIsTheArgumentTimesTheReceiver()
    {
        Matrix2d a = Matrix2d.Displacement(new Vector2d(1, 0));
        Matrix2d b = Matrix2d.Rotation(Math.PI / 2, Point2d.Origin);
        Point2d p = new(1, 0);
        // b x a moves, then turns: (2, 0) -> (0, 2); a x b turns, then moves: (0, 1) -> (1, 1).
        Assert.True(p.TransformBy(a.Multiply(b)).IsEqualTo(new Point2d(0, 2), Tight));
        Assert.True(p.TransformBy(a.PostMultiplyBy(b)).IsEqualTo(new Point2d(1, 1), Tight));
        Assert.True((a * b).IsEqualTo(a.PostMultiplyBy(b)));
        Assert.True(a.Multiply(b).IsEqualTo(a.PreMultiplyBy(b)));
    }

    [Fact]
    public void PlaneValuesTurnScaleAndMeasureAsTheClosedFormsSay()
    {
        Point2d p = new(3, 1);
        Point2d c = new(1, 1);
        Assert.True(p.RotateBy(Math.PI / 2, c).IsEqualTo(new Point2d(1, 3), Tight));
        Assert.True(p.ScaleBy(3, c).IsEqualTo(new Point2d(7, 1), Tight));
        Assert.Equal(5, new Point2d(1, 2).GetDistanceTo(new Point2d(4, 6)), 12);
        Vector2d v = new(0, 2);
        Assert.Equal(Math.PI / 2, v.Angle, 12);
        Assert.Equal(2, v.Length, 12);
        Assert.True(v.GetNormal().IsEqualTo(Vector2d.YAxis));
        Assert.True(v.Mirror(Vector2d.XAxis).IsEqualTo(new Vector2d(0, -2)));
        Assert.True(Vector2d.XAxis.RotateBy(Math.PI / 2).IsEqualTo(Vector2d.YAxis, Tight));
        Assert.Equal(3 * Math.PI / 2, v.GetAngleTo(Vector2d.XAxis), 12);
        Assert.True(v.IsPerpendicularTo(Vector2d.XAxis));
        Assert.True(v.IsCodirectionalTo(Vector2d.YAxis) && !(-v).IsCodirectionalTo(Vector2d.YAxis));
        Assert.True((-v).IsParallelTo(Vector2d.YAxis));
        Assert.True(new Vector2d(1e-11, 0).IsZeroLength() && !v.IsUnitLength());
        Assert.True(v.GetPerpendicularVector().IsEqualTo(new Vector2d(-2, 0)));
    }

    [Fact]
    public void SpaceVectorsMeasureAsTheClosedFormsSay()
    {
        Vector3d a = new(1, 2, 3);
        Vector3d b = new(-2, 0, 5);
        Assert.True(a.CrossProduct(b).IsEqualTo(new Vector3d(10, -11, 4)));
        Assert.Equal(13, a.DotProduct(b));
        Assert.Equal(Math.Sqrt(14), a.Length, 12);
        Assert.Equal(14, a.LengthSqrd);
        Assert.Equal(Math.Acos(13 / (Math.Sqrt(14) * Math.Sqrt(29))), a.GetAngleTo(b), 12);
        Assert.Equal(3 * Math.PI / 2, Vector3d.XAxis.GetAngleTo(Vector3d.YAxis, -Vector3d.ZAxis), 12);
        Assert.Equal(2, a.LargestElement);
        Assert.True(a.GetNormal().IsUnitLength());
        Assert.True(a.OrthoProjectTo(Vector3d.ZAxis).IsEqualTo(new Vector3d(1, 2, 0)));
        Assert.True(a.ProjectTo(Vector3d.ZAxis, new Vector3d(1, 0, 1)).IsEqualTo(new Vector3d(-2, 2, 0)));
        Assert.True(a.Mirror(Vector3d.ZAxis).IsEqualTo(new Vector3d(1, 2, -3)));
        Assert.True(Vector3d.XAxis.RotateBy(Math.PI / 2, Vector3d.ZAxis).IsEqualTo(Vector3d.YAxis, Tight));
        Vector3d perp = a.GetPerpendicularVector();
        Assert.True(perp.IsPerpendicularTo(a) && perp.IsUnitLength());
        Assert.True((2 * a).IsParallelTo(-a) && !(2 * a).IsCodirectionalTo(-a));
    }

    [Fact]
    public void AConformalMatrixReportsItsScaleAngleAndMirror()
    {
        Matrix2d turned = Matrix2d.Rotation(0.5, Point2d.Origin) * new Scale2d(2).GetMatrix();
        Matrix2dInfo info = default;
        Assert.True(turned.IsConformal(ref info));
        Assert.Equal(2, info.Scale, 12);
        Assert.Equal(0.5, info.Angle, 12);
        Assert.False(info.IsMirror);
        Matrix2d reflect = new([1, 0, 0, 0, -1, 0, 0, 0, 1]);
        Assert.True(reflect.IsConformal(ref info));
        Assert.True(info.IsMirror);
        Assert.True(info.Reflex.IsEqualTo(Vector2d.XAxis));
        Assert.False(new Scale2d(1, 2).GetMatrix().IsConformal(ref info));
    }

    [Fact]
    public void CoordinateSystemsComeFromTheMatrixColumnsAndTheHostsCrossProduct()
    {
        Vector3d x = new(1, 1, 0);
        Vector3d y = new(-1, 1, 0);
        CoordinateSystem3d cs = new(new Point3d(1, 2, 3), x, 2 * y);
        Assert.True(cs.Zaxis.IsEqualTo(2 * x.CrossProduct(y)));
        Assert.Equal(4, cs.Zaxis.Length, 12);
        Matrix3d m = Matrix3d.AlignCoordinateSystem(Point3d.Origin, Vector3d.XAxis, Vector3d.YAxis, Vector3d.ZAxis,
                                                    new Point3d(1, 2, 3), x, y, x.CrossProduct(y));
        CoordinateSystem3d read = m.CoordinateSystem3d;
        Assert.True(read == new CoordinateSystem3d(new Point3d(1, 2, 3), x, y), read.ToString());
        Near(new Point3d(1, 2, 3) + x, m * new Point3d(1, 0, 0));
        Matrix2d m2 = Matrix2d.AlignCoordinateSystem(Point2d.Origin, Vector2d.XAxis, Vector2d.YAxis,
                                                     new Point2d(5, 0), Vector2d.YAxis, -Vector2d.XAxis);
        Assert.True(m2.CoordinateSystem2d == new CoordinateSystem2d(new Point2d(5, 0), Vector2d.YAxis, -Vector2d.XAxis));
        Vector3d normal = new Vector3d(1, 1, 1).GetNormal();
        Matrix3d frame = Matrix3d.PlaneToWorld(normal);
        Near(Matrix3d.Identity, frame * Matrix3d.WorldToPlane(normal));
        Assert.True((frame * Vector3d.ZAxis).IsEqualTo(normal, Tight));
        Assert.True(frame.IsUniscaledOrtho());
    }
}
