using System;

namespace Orvane.Tessaro.Geometry;

/// <summary>The plane a·x + b·y + c·z + d = 0.</summary>
public readonly struct PlanarEquationCoefficients
{
    private readonly double m_a;
    private readonly double m_b;
    private readonly double m_c;
    private readonly double m_d;

    public PlanarEquationCoefficients(double a, double b, double c, double d)
    {
        m_a = a;
        m_b = b;
        m_c = c;
        m_d = d;
    }

    public double A => m_a;
    public double B => m_b;
    public double C => m_c;
    public double D => m_d;
}

/// <summary>A longitude, latitude and altitude.</summary>
public struct GeoDataLonLatAltInfo
{
    private double lon;
    private double lat;
    private double alt;

    public GeoDataLonLatAltInfo(double longitude, double latitude, double altitude)
    {
        lon = longitude;
        lat = latitude;
        alt = altitude;
    }

    public double Longitude { readonly get => lon; set => lon = value; }
    public double Latitude { readonly get => lat; set => lat = value; }
    public double Altitude { readonly get => alt; set => alt = value; }
}

/// <summary>A parameter on one segment of a composite curve.</summary>
public readonly struct CompositeParameter
{
    private readonly int m_si;
    private readonly double m_param;

    public CompositeParameter(int segmentIndex, double localParameter)
    {
        m_si = segmentIndex;
        m_param = localParameter;
    }

    public int SegmentIndex => m_si;
    public double LocalParameter => m_param;

    public bool IsEqualTo(CompositeParameter a) => IsEqualTo(a, Tolerance.Global);

    public bool IsEqualTo(CompositeParameter a, Tolerance tolerance) =>
        m_si == a.m_si && Math.Abs(m_param - a.m_param) < tolerance.EqualPoint;

    public static bool operator ==(CompositeParameter a, CompositeParameter b) => a.IsEqualTo(b);
    public static bool operator !=(CompositeParameter a, CompositeParameter b) => !a.IsEqualTo(b);
    public override bool Equals(object? obj) => obj is CompositeParameter p && IsEqualTo(p);
    public override int GetHashCode() => HashCode.Combine(m_si, BitConverter.DoubleToInt64Bits(m_param));
}
