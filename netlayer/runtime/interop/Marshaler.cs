using System;
using Orvane.Tessaro.DatabaseServices;

namespace Orvane.Tessaro.Runtime;

/// <summary>Conversions between managed values and the host's.</summary>
public static partial class Marshaler
{
    /// <summary>
    /// Sets the host value at <paramref name="ovValue"/> from a managed value by
    /// its exact type: double, 16- and 32-bit integers, strings, object ids and
    /// dates (to the millisecond); any other type leaves the value empty.
    /// </summary>
    public static void ObjectToOvValue(object value, IntPtr ovValue)
    {
        ArgumentNullException.ThrowIfNull(value);
        if (ovValue == IntPtr.Zero)
            throw new ArgumentNullException(nameof(ovValue));
        bool set = value switch
        {
            double d => RuntimeAbi.OvValue_SetDouble(ovValue, d),
            short s => RuntimeAbi.OvValue_SetInt16(ovValue, s),
            int i => RuntimeAbi.OvValue_SetInt32(ovValue, i),
            string text => RuntimeAbi.OvValue_SetString(ovValue, text),
            ObjectId id => RuntimeAbi.OvValue_SetId(ovValue, id.Value),
            DateTime t => RuntimeAbi.OvValue_SetDate(ovValue, t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second, t.Millisecond),
            _ => Empty(ovValue),
        };
        Interop.CheckBool(set);
    }

    /// <summary>The managed value of the host value at <paramref name="ovValue"/>; null when it is empty.</summary>
    public static object? OvValueToObject(IntPtr ovValue)
    {
        if (ovValue == IntPtr.Zero)
            throw new ArgumentNullException(nameof(ovValue));
        switch ((OvValueType)RuntimeAbi.OvValue_DataType(ovValue))
        {
            case OvValueType.Unknown:
                return null;
            case OvValueType.Double:
                RuntimeAbi.OvValue_GetDouble(ovValue, out double d);
                return d;
            case OvValueType.Int16:
                RuntimeAbi.OvValue_GetInt16(ovValue, out int s);
                return (short)s;
            case OvValueType.Int32:
                RuntimeAbi.OvValue_GetInt32(ovValue, out int i);
                return i;
            case OvValueType.String:
                return RuntimeAbi.OvValue_GetString(ovValue);
            case OvValueType.ObjectId:
                RuntimeAbi.OvValue_GetId(ovValue, out long id);
                return new ObjectId(id);
            case OvValueType.Date:
                RuntimeAbi.OvValue_GetDate(ovValue, out int year, out int month, out int day, out int hour, out int minute,
                    out int second, out int milliseconds);
                return new DateTime(year, month, day, hour, minute, second, milliseconds);
            case var other:
                throw new NotSupportedException($"A host value of type {other} has no managed form here.");
        }
    }

    private static bool Empty(IntPtr ovValue)
    {
        RuntimeAbi.OvValue_Reset(ovValue);
        return true;
    }

    // The host's OvValue::DataType.
    private enum OvValueType
    {
        Unknown = 0,
        Double,
        Int16,
        Int32,
        String,
        ObjectId,
        Point2d,
        Point3d,
        Date,
    }
}
