using System;
using System.Globalization;
using Orvane.Tessaro.Geometry;
using Xunit;

namespace Orvane.Tessaro.Geometry.Tests;

public class ValueTests
{
    [Fact]
    public void ToleranceTakesTheVectorValueFirstAndStoresThePointValueFirst()
    {
        Tolerance t = new(1e-6, 1e-10);
        Assert.Equal(1e-10, t.EqualPoint);
        Assert.Equal(1e-6, t.EqualVector);
        // The host reads the same order: points 1e-8 apart differ, vectors 1e-8 apart do not.
        Assert.False(new Point3d(0, 0, 0).IsEqualTo(new Point3d(1e-8, 0, 0), t));
        Assert.True(new Vector3d(0, 0, 0).IsEqualTo(new Vector3d(1e-8, 0, 0), t));
    }

    [Fact]
    public void SettingTheGlobalToleranceChangesLaterComparisons()
    {
        Tolerance saved = Tolerance.Global;
        Point2d a = new(1, 1);
        Point2d b = new(1 + 1e-7, 1);
        try
        {
            Assert.Equal(1e-10, saved.EqualPoint);
            Assert.True(a != b);
            Tolerance.Global = new Tolerance(1e-3, 1e-5);
            Assert.Equal(1e-5, Tolerance.Global.EqualPoint);
            Assert.Equal(1e-3, Tolerance.Global.EqualVector);
            Assert.True(a == b);
            Assert.True(new Vector3d(1, 0, 0).IsUnitLength() && new Vector3d(1.0005, 0, 0).IsUnitLength());
        }
        finally
        {
            Tolerance.Global = saved;
        }
        Assert.True(a != b);
    }

    [Fact]
    public void EqualityIsWithinTheToleranceAndOnlyWithTheSameType()
    {
        Point2d p = new(1, 2);
        Assert.False(p.Equals("(1,2)"));
        Assert.False(p.Equals(new Vector2d(1, 2)));
        Assert.True(p.Equals(new Point2d(1 + 1e-11, 2)));
        Assert.True(p == new Point2d(1 + 1e-11, 2));
        Assert.True(new Matrix3d(new double[16]) != Matrix3d.Identity);
        Assert.True(new Scale3d(2) == new Scale3d(2, 2, 2));
        Assert.True(new CompositeParameter(2, 0.5) == new CompositeParameter(2, 0.5 + 1e-11));
        Assert.False(new CompositeParameter(2, 0.5) == new CompositeParameter(3, 0.5));
        // Hashes are of the stored bits.
        Assert.Equal(new Point3d(1, 2, 3).GetHashCode(), new Point3d(1, 2, 3).GetHashCode());
        Assert.NotEqual(new Point3d(0, 0, 0).GetHashCode(), new Point3d(-0.0, 0, 0).GetHashCode());
    }

    [Fact]
    public void ArithmeticIsComponentwise()
    {
        Point3d p = new(1, 2, 3);
        Vector3d v = new(0.5, -1, 2);
        Assert.Equal(new[] { 1.5, 1, 5 }, (p + v).ToArray());
        Assert.Equal(new[] { 0.5, 3, 1 }, p.Subtract(v).ToArray());
        Assert.Equal(new[] { -1.0, -4, -1 }, p.GetVectorTo(new Point3d(0, -2, 2)).ToArray());
        Assert.Equal(new[] { 2.0, 4, 6 }, (2 * p).ToArray());
        Assert.Equal(new[] { 0.5, 1, 1.5 }, (p / 2).ToArray());
        Assert.Equal(new[] { -0.5, 1, -2 }, (-v).ToArray());
        Assert.Equal(p.ToArray(), p.GetAsVector().ToArray());
        Assert.Equal(3, p.Coordinate(2));
    }

    public static TheoryData<Func<object>, string> BadIndices => new()
    {
        { () => new Point3d(1, 2, 3).Coordinate(3), "i" },
        { () => new Point3d(1, 2, 3).Coordinate(-1), "i" },
        { () => new Vector2d(1, 2).Coordinate(2), "i" },
        { () => new Scale2d(1, 2).Coordinate(-1), "i" },
        { () => Matrix3d.Identity.ElementAt(4, 0), "row" },
        { () => Matrix3d.Identity.ElementAt(0, 4), "column" },
        { () => Matrix3d.Identity.ElementAt(-1, 9), "row" },
        { () => Matrix2d.Displacement(new Vector2d(1, 1)).ElementAt(3, 0), "row" },
        { () => Matrix2d.Displacement(new Vector2d(1, 1)).ElementAt(2, 3), "column" },
        { () => new Matrix3dBuilder().ElementAt(0, -1), "column" },
        { () => new Matrix2dBuilder().ElementAt(3, 0), "row" },
    };

    [Theory]
    [MemberData(nameof(BadIndices))]
    public void AnIndexOutOfRangeNamesItsParameter(Func<object> read, string parameter)
    {
        var e = Assert.Throws<ArgumentOutOfRangeException>(read);
        Assert.Equal(parameter, e.ParamName);
    }

    [Fact]
    public void ArraysTooShortOrMissingAreRefused()
    {
        Assert.Equal("xyz", Assert.Throws<ArgumentNullException>(() => new Point3d(null!)).ParamName);
        Assert.Equal("xy", Assert.Throws<ArgumentException>(() => new Vector2d([1.0])).ParamName);
        Assert.Equal("value", Assert.Throws<ArgumentException>(() => new Matrix3d(new double[15])).ParamName);
        Assert.Equal("value", Assert.Throws<ArgumentException>(() => new Matrix2d(new double[8])).ParamName);
        Assert.Equal(new[] { 1.0, 2 }, new Point2d([1.0, 2, 99]).ToArray());
    }

    [Fact]
    public void BuildersStartAtZeroAndWriteTheirOwnCopy()
    {
        var builder = new Matrix3dBuilder();
        Assert.Equal(new double[16], builder.ToMatrix3d().ToArray());
        for (int i = 0; i < 4; i++) builder.ElementAt(i, i) = 1;
        Assert.True(builder.ToMatrix3d() == Matrix3d.Identity);
        Matrix3d start = Matrix3d.Displacement(new Vector3d(1, 2, 3));
        var from = new Matrix3dBuilder(start);
        Assert.Equal(2, from.ElementAt(1, 3));
        from.ElementAt(1, 3) = 7;
        Assert.Equal(7, from.ToMatrix3d().ElementAt(1, 3));
        Assert.Equal(2, start.ElementAt(1, 3));
        var plane = new Matrix2dBuilder();
        plane.ElementAt(0, 0) = plane.ElementAt(1, 1) = plane.ElementAt(2, 2) = 1;
        Assert.True(plane.ToMatrix2d() == Matrix2d.Scaling(1, Point2d.Origin));
    }

    [Fact]
    public void TextFormsPlaceEachNumberInTheTypesPattern()
    {
        CultureInfo german = CultureInfo.GetCultureInfo("de-DE");
        CultureInfo inv = CultureInfo.InvariantCulture;
        Assert.Equal("(1.5,-2,0.25)", new Point3d(1.5, -2, 0.25).ToString(inv));
        Assert.Equal("(1,50,-2,00)", new Vector2d(1.5, -2).ToString("F2", german));
        Assert.Equal("(2,3)", new Scale2d(2, 3).ToString(inv));
        Assert.Equal("((1,0,5),(0,1,6),(0,0,1))", Matrix2d.Displacement(new Vector2d(5, 6)).ToString(inv));
        Assert.Equal("((1,0,0,0),(0,1,0,0),(0,0,1,0),(0,0,0,1))", Matrix3d.Identity.ToString(inv));
        Assert.Equal("((0,0),(1,0),(0,1))",
                     new CoordinateSystem2d(Point2d.Origin, Vector2d.XAxis, Vector2d.YAxis).ToString(inv));
        Matrix2dInfo info = default;
        new Scale2d(2).GetMatrix().IsConformal(ref info);
        Assert.Equal("(Scale=2,Angle=0,IsMirror=False,Reflex=(0,0))", info.ToString(inv));
    }

    [Fact]
    public void SmallValuesKeepWhatTheyAreGiven()
    {
        var plane = new PlanarEquationCoefficients(1, 2, 3, 4);
        Assert.Equal(new[] { 1.0, 2, 3, 4 }, new[] { plane.A, plane.B, plane.C, plane.D });
        var geo = new GeoDataLonLatAltInfo(10, 20, 30) { Altitude = 5 };
        Assert.Equal(new[] { 10.0, 20, 5 }, new[] { geo.Longitude, geo.Latitude, geo.Altitude });
        var c = new CompositeParameter(3, 0.25);
        Assert.Equal((3, 0.25), (c.SegmentIndex, c.LocalParameter));
    }
}
