using System;
using System.Linq;
using System.Reflection;
using System.Runtime.Serialization;
using Xunit;

namespace Orvane.Tessaro.Runtime.Tests;

public class StatusTests
{
    [Fact]
    public void EnumerationEqualsTheHostsListInOrder()
    {
        FieldInfo[] members = typeof(ErrorStatus).GetFields(BindingFlags.Public | BindingFlags.Static);
        int count = RuntimeTestAbi.HostStatuses_Count();
        Assert.Equal(401, count);
        Assert.Equal(count, members.Length);
        for (int i = 0; i < count; ++i)
        {
            Assert.Equal(RuntimeTestAbi.HostStatuses_NameAt(i), "e" + members[i].Name);
            Assert.Equal(RuntimeTestAbi.HostStatuses_ValueAt(i), (int)members[i].GetValue(null)!);
        }
        Assert.Equal(20000, (int)ErrorStatus.InternetOK);
        Assert.Equal(ErrorStatus.InternetOK, ErrorStatus.InternetBase);
    }

    [Fact]
    public void ExceptionWithoutArgumentsIsInvalidInput()
    {
        var e = new Exception();
        Assert.Equal(ErrorStatus.InvalidInput, e.ErrorStatus);
        Assert.Equal(3, (int)e.ErrorStatus);
        Assert.IsAssignableFrom<System.Exception>(e);
    }

    [Theory]
    [InlineData(ErrorStatus.LoadFailed, "eLoadFailed")]
    [InlineData(ErrorStatus.GeneralModelingFailure, "eGeneralModelingFailure")]
    [InlineData((ErrorStatus)777, "Unknown status")]
    public void StatusAloneTakesTheHostsText(ErrorStatus es, string text)
    {
        var e = new Exception(es);
        Assert.Equal(es, e.ErrorStatus);
        Assert.Equal(text, e.Message);
        Assert.Equal(text, Utilities.GetErrorStatus(es));
    }

    [Fact]
    public void MessageAndInnerAreKeptAndTheStatusCanChange()
    {
        var inner = new InvalidOperationException("inner");
        var e = new Exception(ErrorStatus.KeyNotFound, "no such key", inner);
        Assert.Equal("no such key", e.Message);
        Assert.Same(inner, e.InnerException);
        e.ErrorStatus = ErrorStatus.DuplicateKey;
        Assert.Equal(ErrorStatus.DuplicateKey, e.ErrorStatus);
        Assert.Equal("text", new Exception(ErrorStatus.OutOfRange, "text").Message);
    }

#pragma warning disable SYSLIB0050, SYSLIB0051
    private sealed class Restored : Exception
    {
        public Restored(SerializationInfo info, StreamingContext context) : base(info, context) { }
    }

    [Fact]
    public void StatusSurvivesSerialisationDataAndBack()
    {
        var info = new SerializationInfo(typeof(Exception), new FormatterConverter());
        var context = new StreamingContext(StreamingContextStates.All);
        new Exception(ErrorStatus.GeneralModelingFailure, "modeller failed").GetObjectData(info, context);
        Assert.Equal(150, info.GetInt32("VornErrorStatus"));

        var back = new Restored(info, context);
        Assert.Equal((ErrorStatus)150, back.ErrorStatus);
        Assert.Equal("modeller failed", back.Message);
    }
#pragma warning restore SYSLIB0050, SYSLIB0051

    [Theory]
    [InlineData(503, ErrorStatus.LoadFailed)]
    [InlineData(1, ErrorStatus.NotImplementedYet)]
    [InlineData(-12, (ErrorStatus)(-12))]
    public void CheckThrowsTheStatus(int status, ErrorStatus expected)
    {
        Assert.Equal(expected, Assert.Throws<Exception>(() => Interop.Check(status)).ErrorStatus);
        Assert.Equal(expected, Assert.Throws<Exception>(() => Interop.ThrowExceptionForErrorStatus(status)).ErrorStatus);
    }

    [Fact]
    public void CheckOfZeroReturnsButThrowForZeroThrows()
    {
        Interop.Check(0);
        Assert.Equal(ErrorStatus.OK, Assert.Throws<Exception>(() => Interop.ThrowExceptionForErrorStatus(0)).ErrorStatus);
    }

    [Theory]
    [InlineData(-5002, false)]
    [InlineData(5000, true)]
    [InlineData(5100, true)]
    public void CheckOmsForCancelTellsCancelFromSuccess(int result, bool expected)
    {
        Assert.Equal(expected, Interop.CheckOmsForCancel(result));
    }

    [Theory]
    [InlineData(0)]
    [InlineData(5001)]
    [InlineData(-5001)]
    public void CheckOmsForCancelThrowsInvalidInputForAnythingElse(int result)
    {
        Assert.Equal(ErrorStatus.InvalidInput, Assert.Throws<Exception>(() => Interop.CheckOmsForCancel(result)).ErrorStatus);
    }

    [Fact]
    public void CheckOmsAcceptsOnlyNormalResult()
    {
        Interop.CheckOms(5100);
        foreach (int result in new[] { 0, 5000, -5002 })
            Assert.Equal(ErrorStatus.InvalidInput, Assert.Throws<Exception>(() => Interop.CheckOms(result)).ErrorStatus);
    }

    [Fact]
    public void FalseAndNullChecksThrowThePlatformsExceptions()
    {
        Interop.CheckBool(true);
        Interop.CheckBoolean(-1);
        Interop.CheckNull(new IntPtr(8));
        Assert.Equal(new InvalidOperationException().Message, Assert.Throws<InvalidOperationException>(() => Interop.CheckBool(false)).Message);
        Assert.Throws<InvalidOperationException>(() => Interop.CheckBoolean(0));
        Assert.Throws<NullReferenceException>(() => Interop.CheckNull(IntPtr.Zero));
    }

    [Fact]
    public void HostWorkOutOfReachThrowsByItsKind()
    {
        int before = RuntimeTestAbi.OutOfReach_Hits();
        var status = Assert.Throws<Exception>(() => RuntimeTestAbi.OutOfReach_StatusMember());
        Assert.Equal(ErrorStatus.NotImplementedYet, status.ErrorStatus);
        var query = Assert.Throws<NotSupportedException>(() => RuntimeTestAbi.OutOfReach_Query());
        Assert.Contains("OvTestHost::query", query.Message);
        Assert.Equal(before + 2, RuntimeTestAbi.OutOfReach_Hits());
    }
}
