using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using Orvane.Tessaro.Runtime.Crossing;
using Xunit;

namespace Orvane.Tessaro.Runtime.Tests;

// A wrapper family whose release only records: the rules of the base class
// without a host object behind the pointers.
internal sealed class RecordingWrapper : DisposableWrapper
{
    internal static readonly List<IntPtr> Released = new();

    public RecordingWrapper(IntPtr p, bool autoDelete) : base(p, autoDelete) { }
    public RecordingWrapper() { }

    protected override void DeleteUnmanagedObject()
    {
        lock (Released)
            Released.Add(UnmanagedObject);
    }

    internal static int ReleasesOf(IntPtr p)
    {
        lock (Released)
            return Released.FindAll(x => x == p).Count;
    }
}

internal sealed class OtherWrapper : DisposableWrapper
{
    public OtherWrapper(IntPtr p, bool autoDelete) : base(p, autoDelete) { }
    protected override void DeleteUnmanagedObject() { }
}

// Process-wide release queue: not beside other tests that drain it.
[Collection("DeferredRelease")]
public class WrapperTests
{
    private static IntPtr Next(int n) => new IntPtr(0x10000 + n * 16);

    [Fact]
    public void AutoDeleteFalseThenTrueOwnsAndReleasesOnDisposeOnce()
    {
        IntPtr p = Next(1);
        var wrapper = new RecordingWrapper(p, false);
        Assert.False(wrapper.AutoDelete);
        wrapper.AutoDelete = true;
        Assert.True(wrapper.AutoDelete);
        Assert.Equal(p, wrapper.UnmanagedObject);
        wrapper.Dispose();
        wrapper.Dispose();
        Assert.Equal(1, RecordingWrapper.ReleasesOf(p));
        Assert.True(wrapper.IsDisposed);
        Assert.False(wrapper.AutoDelete);
    }

    [Fact]
    public void NonOwningWrapperNeverReleases()
    {
        IntPtr p = Next(2);
        new RecordingWrapper(p, false).Dispose();
        var handedOver = new RecordingWrapper(p, true);
        Interop.SetAutoDelete(handedOver, false);
        handedOver.Dispose();
        Assert.Equal(0, RecordingWrapper.ReleasesOf(p));
    }

    [Fact]
    public void AttachRefusesZeroTheSamePointerAndASecondOne()
    {
        IntPtr p = Next(3);
        Assert.Throws<InvalidOperationException>(() => new RecordingWrapper(IntPtr.Zero, true));
        var wrapper = new RecordingWrapper(p, false);
        Assert.Throws<InvalidOperationException>(() => Interop.AttachUnmanagedObject(wrapper, p, false));
        Assert.Throws<InvalidOperationException>(() => Interop.AttachUnmanagedObject(wrapper, Next(4), false));
        Assert.Equal(p, wrapper.UnmanagedObject);

        // Detached, it takes a new pointer, but AutoDelete cannot re-attach it.
        Interop.DetachUnmanagedObject(wrapper);
        Assert.True(wrapper.IsDisposed);
        Assert.Throws<InvalidOperationException>(() => wrapper.AutoDelete = true);
        Interop.AttachUnmanagedObject(wrapper, Next(4), false);
        Assert.Equal(Next(4), wrapper.UnmanagedObject);
        Assert.Throws<ArgumentNullException>(() => Interop.SetAutoDelete(null!, true));
    }

    [Fact]
    public void WrapperWithoutArgumentsStartsDetachedAndNotOwning()
    {
        var wrapper = new RecordingWrapper();
        Assert.True(wrapper.IsDisposed);
        Assert.False(wrapper.AutoDelete);
        wrapper.Dispose();
    }

    [Fact]
    public void EqualityIsThePointerWhateverTheType()
    {
        IntPtr p = new IntPtr(0x7_0000_1230);
        var a = new RecordingWrapper(p, false);
        var b = new OtherWrapper(p, false);
        Assert.True(a.Equals(b));
        Assert.True(a == b);
        Assert.False(a != b);
        Assert.Equal(a.GetHashCode(), b.GetHashCode());
        Assert.Equal(0x1230, a.GetHashCode());
        Assert.False(a.Equals(null));
        Assert.False(a == null);
        Assert.False(null == a);
        RecordingWrapper? none = null;
        Assert.True(none == null);
        Assert.False(a == new RecordingWrapper(Next(5), false));
    }

    [Fact]
    public void FinalisedOwningWrapperIsReleasedOnlyWhenTheHostEnters()
    {
        IntPtr owned = Next(6);
        IntPtr notOwned = Next(7);
        int pending = DeferredRelease.Pending;
        Drop(owned, notOwned);
        GC.Collect();
        GC.WaitForPendingFinalizers();
        GC.Collect();
        GC.WaitForPendingFinalizers();
        // The finaliser queued the release and called nothing.
        Assert.Equal(pending + 1, DeferredRelease.Pending);
        Assert.Equal(0, RecordingWrapper.ReleasesOf(owned));

        Boundary.Enter();
        Assert.Equal(1, RecordingWrapper.ReleasesOf(owned));
        Assert.Equal(0, RecordingWrapper.ReleasesOf(notOwned));
        Assert.Equal(0, DeferredRelease.Pending);
    }

    [MethodImpl(MethodImplOptions.NoInlining)]
    private static void Drop(IntPtr owned, IntPtr notOwned)
    {
        _ = new RecordingWrapper(owned, true);
        _ = new RecordingWrapper(notOwned, false);
        // Made owning later: registered for finalisation again.
        var flipped = new RecordingWrapper(Next(8), false);
        flipped.AutoDelete = true;
        flipped.AutoDelete = false;
    }
}
