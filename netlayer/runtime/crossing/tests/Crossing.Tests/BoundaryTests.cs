using System;
using System.Runtime.CompilerServices;
using System.Threading;
using Orvane.Tessaro.Runtime.Crossing;
using Xunit;

namespace Orvane.Tessaro.Runtime.Crossing.Tests;

public class BoundaryTests
{
    [Fact]
    public void KeptExceptionComesBackAsTheSameObjectOnce()
    {
        var thrown = new InvalidOperationException("override failed");
        Boundary.Call();
        Assert.Equal(Boundary.ManagedException, Boundary.Keep(thrown));
        Boundary.Return();
        Assert.True(Boundary.HasPending);

        // The native side reported success; the kept exception still wins.
        var caught = Assert.Throws<InvalidOperationException>(() => Boundary.Fail(Boundary.Ok, null));
        Assert.Same(thrown, caught);
        Assert.False(Boundary.HasPending);
        Boundary.Fail(Boundary.Ok, null);
    }

    [Fact]
    public void KeptExceptionBelongsToItsThread()
    {
        Boundary.Call();
        Boundary.Keep(new InvalidOperationException("elsewhere"));
        Boundary.Return();
        bool seenElsewhere = true;
        var other = new Thread(() => seenElsewhere = Boundary.HasPending);
        other.Start();
        other.Join();
        Assert.False(seenElsewhere);
        Assert.Throws<InvalidOperationException>(() => Boundary.Fail(Boundary.Ok, null));
    }

    [Fact]
    public void ExceptionWithNoCallWaitingIsRecordedNotKept()
    {
        var thrown = new InvalidOperationException("host-started callback failed");
        Assert.Equal(0, Boundary.CallsInFlight);
        Assert.Equal(Boundary.ManagedException, Boundary.Keep(thrown));
        Assert.False(Boundary.HasPending);
        Assert.Contains(thrown, Boundary.Unobserved);
        // The next unrelated call is not hit by it.
        Boundary.Fail(Boundary.Ok, null);
    }

    [Fact]
    public void HostWorkOutOfReachIsNotSupportedNamingTheMember()
    {
        var e = Assert.Throws<NotSupportedException>(() => Boundary.Fail(Boundary.NotImplemented, "OvDbLine::getOffsetCurves"));
        Assert.Equal("OvDbLine::getOffsetCurves is not supported here.", e.Message);
    }

    [Theory]
    [InlineData(Boundary.NativeException, "bad_alloc", "bad_alloc")]
    [InlineData(Boundary.NotRegistered, null, "The native crossing failed with status 3.")]
    [InlineData(Boundary.BadRegistration, null, "The native crossing failed with status 4.")]
    public void FailedStatusBecomesCrossingException(int status, string? native, string message)
    {
        var e = Assert.Throws<CrossingException>(() => Boundary.Fail(status, native));
        Assert.Equal(status, e.Status);
        Assert.Equal(message, e.Message);
    }

    [Fact]
    public void OwnerHandleKeepsItsOwnerAliveUntilFreed()
    {
        int before = Boundary.OwnerHandles;
        var weak = MakeOwner(out nint handle);
        GC.Collect();
        GC.WaitForPendingFinalizers();
        GC.Collect();
        Assert.True(weak.IsAlive);
        Assert.True(OwnerIs(weak, handle));
        Assert.Equal(before + 1, Boundary.OwnerHandles);

        Boundary.FreeOwner(handle);
        GC.Collect();
        GC.WaitForPendingFinalizers();
        GC.Collect();
        Assert.False(weak.IsAlive);
        Assert.Equal(before, Boundary.OwnerHandles);
    }

    // Apart, so that no temporary of the test method keeps the owner reachable.
    [MethodImpl(MethodImplOptions.NoInlining)]
    private static bool OwnerIs(WeakReference weak, nint handle) => ReferenceEquals(weak.Target, Boundary.Owner<object>(handle));

    [MethodImpl(MethodImplOptions.NoInlining)]
    private static WeakReference MakeOwner(out nint handle)
    {
        var owner = new object();
        handle = Boundary.NewOwner(owner);
        return new WeakReference(owner);
    }

    [Fact]
    public void NullOwnerIsRefused()
    {
        Assert.Throws<ArgumentNullException>(() => Boundary.NewOwner(null!));
        Assert.Throws<ArgumentNullException>(() => Boundary.Owner<object>(0));
    }
}
