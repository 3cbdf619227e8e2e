using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Threading;
using Orvane.Tessaro.Runtime.Crossing;
using Xunit;

namespace Orvane.Tessaro.Runtime.Crossing.Tests;

// The release queue is process-wide: its tests must not run beside each other.
[CollectionDefinition("release queue", DisableParallelization = true)]
public class ReleaseQueueCollection { }

[Collection("release queue")]
public class DeferredReleaseTests
{
    private sealed class Owned
    {
        public static readonly List<(nint Native, int Thread)> Released = new();
        private static readonly Action<nint> s_release = native =>
        {
            lock (Released)
                Released.Add((native, Environment.CurrentManagedThreadId));
        };

        private readonly nint _native;
        public Owned(nint native) => _native = native;
        ~Owned() => DeferredRelease.Enqueue(_native, s_release);
    }

    [MethodImpl(MethodImplOptions.NoInlining)]
    private static void Drop(int first, int count)
    {
        for (int i = 0; i < count; ++i)
            _ = new Owned(first + i);
    }

    [Fact]
    public void FinalisedWrappersAreReleasedOnTheDrainingThreadOnly()
    {
        DeferredRelease.Drain();
        lock (Owned.Released)
            Owned.Released.Clear();
        Drop(1000, 50);
        GC.Collect();
        GC.WaitForPendingFinalizers();
        GC.Collect();

        lock (Owned.Released)
            Assert.Empty(Owned.Released);  // the finaliser thread released nothing
        Assert.Equal(50, DeferredRelease.Pending);

        Assert.Equal(50, DeferredRelease.Drain());
        Assert.Equal(0, DeferredRelease.Pending);
        lock (Owned.Released)
        {
            Assert.Equal(50, Owned.Released.Count);
            Assert.All(Owned.Released, r => Assert.Equal(Environment.CurrentManagedThreadId, r.Thread));
            var natives = new HashSet<nint>();
            foreach (var r in Owned.Released)
                Assert.True(natives.Add(r.Native), $"{r.Native} released twice");
        }
        Assert.Equal(0, DeferredRelease.Drain());
    }

    [Fact]
    public void ThrowingReleaseDoesNotStopTheOthers()
    {
        DeferredRelease.Drain();
        var released = new List<nint>();
        DeferredRelease.Enqueue(1, n => released.Add(n));
        DeferredRelease.Enqueue(2, _ => throw new InvalidOperationException("host refused"));
        DeferredRelease.Enqueue(3, n => released.Add(n));
        var e = Assert.Throws<InvalidOperationException>(() => DeferredRelease.Drain());
        Assert.Equal("host refused", e.Message);
        Assert.Equal(new nint[] { 1, 3 }, released);
        Assert.Equal(0, DeferredRelease.Pending);
    }

    [Fact]
    public void ReleaseThatEntersAgainDoesNotDrainRecursively()
    {
        DeferredRelease.Drain();
        var order = new List<nint>();
        DeferredRelease.Enqueue(1, n => { order.Add(n); Assert.Equal(0, DeferredRelease.Drain()); });
        DeferredRelease.Enqueue(2, n => order.Add(n));
        Assert.Equal(2, DeferredRelease.Drain());
        Assert.Equal(new nint[] { 1, 2 }, order);
    }

    [Fact]
    public void NullObjectsAndReleasesAreNotQueued()
    {
        DeferredRelease.Drain();
        DeferredRelease.Enqueue(0, _ => { });
        DeferredRelease.Enqueue(5, null!);
        Assert.Equal(0, DeferredRelease.Pending);
    }
}
