using System;
using Orvane.Tessaro.DatabaseServices;
using Xunit;

namespace Orvane.Tessaro.Runtime.Tests;

public sealed class ValueTests : IDisposable
{
    private readonly nint m_value = RuntimeTestAbi.Values_New();

    public void Dispose() => RuntimeTestAbi.Values_Delete(m_value);

    public static TheoryData<object, int> RoundTrips => new()
    {
        { 2.5, 1 },
        { (short)-7, 2 },
        { 123456, 3 },
        { "\u00e9l\u00e9ment", 4 },
        { "", 4 },
        { new ObjectId(0x1234_5678_9abc), 5 },
        { new DateTime(2026, 12, 18, 7, 58, 33, 125), 8 },
    };

    [Theory]
    [MemberData(nameof(RoundTrips))]
    public void AValueCrossesAsItsOwnHostTypeAndComesBackEqual(object value, int hostType)
    {
        Marshaler.ObjectToOvValue(value, m_value);
        Assert.Equal(hostType, RuntimeTestAbi.Values_Type(m_value));
        object? back = Marshaler.OvValueToObject(m_value);
        Assert.Equal(value.GetType(), back!.GetType());
        Assert.Equal(value, back);
    }

    [Fact]
    public void ADateReturnsToTheMillisecond()
    {
        var date = new DateTime(2024, 2, 29, 23, 59, 59, 999).AddTicks(9999);
        Marshaler.ObjectToOvValue(date, m_value);
        Assert.Equal(date.AddTicks(-9999), Marshaler.OvValueToObject(m_value));
    }

    [Fact]
    public void AHostDateReadsAsTheSameDateTime()
    {
        RuntimeTestAbi.Values_SetHostDate(m_value);
        Assert.Equal(new DateTime(2026, 12, 18, 7, 58, 33, 125), Marshaler.OvValueToObject(m_value));
    }

    [Theory]
    [InlineData(1.5f)]
    [InlineData(7L)]
    [InlineData('c')]
    public void OtherTypesLeaveTheValueEmpty(object value)
    {
        Marshaler.ObjectToOvValue(2.0, m_value);
        Marshaler.ObjectToOvValue(value, m_value);
        Assert.Equal(0, RuntimeTestAbi.Values_Type(m_value));
        Assert.Null(Marshaler.OvValueToObject(m_value));
    }

    [Fact]
    public void NullsAndZeroAddressesThrowArgumentNull()
    {
        Assert.Throws<ArgumentNullException>(() => Marshaler.ObjectToOvValue(null!, m_value));
        Assert.Throws<ArgumentNullException>(() => Marshaler.ObjectToOvValue(1.0, IntPtr.Zero));
        Assert.Throws<ArgumentNullException>(() => Marshaler.OvValueToObject(IntPtr.Zero));
    }
}
