using System;
using System.Globalization;

namespace Orvane.Tessaro.Geometry;

// The text forms: every number in the double's own form under the format and
// provider, placed into the type's fixed pattern.
internal static class GeometryText
{
    internal static string Format(string pattern, string? format, IFormatProvider? provider, params double[] values)
    {
        object[] texts = new object[values.Length];
        for (int i = 0; i < values.Length; i++) texts[i] = values[i].ToString(format, provider);
        return string.Format(CultureInfo.InvariantCulture, pattern, texts);
    }

    internal static ArgumentException ShortArray(string parameter, int needed) =>
        new ArgumentException($"The array must hold at least {needed} values.", parameter);

    internal static double[] Checked(double[] values, int needed, string parameter)
    {
        ArgumentNullException.ThrowIfNull(values, parameter);
        if (values.Length < needed) throw ShortArray(parameter, needed);
        return values;
    }
}
