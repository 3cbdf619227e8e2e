using System;
using System.Runtime.ExceptionServices;
using System.Runtime.InteropServices;
using System.Threading;

namespace Orvane.Tessaro.Runtime.Crossing;

/// <summary>
/// The managed side of the boundary with the native half. A managed exception
/// never unwinds through a native frame: a trampoline keeps it for its thread
/// and returns <see cref="ManagedException"/>; the managed caller of the
/// crossing that led there gets the same exception back when its call returns.
/// </summary>
public static class Boundary
{
    public const int Ok = 0;
    public const int NativeException = 1;
    public const int ManagedException = 2;
    public const int NotRegistered = 3;
    public const int BadRegistration = 4;

    [ThreadStatic] private static ExceptionDispatchInfo? t_pending;
    private static int s_ownerHandles;

    /// <summary>True while a kept exception waits for its managed caller on this thread.</summary>
    public static bool HasPending => t_pending != null;

    /// <summary>The number of owner handles native bridges hold.</summary>
    public static int OwnerHandles => Volatile.Read(ref s_ownerHandles);

    /// <summary>Keeps an exception of a trampoline; the returned status goes to the native caller.</summary>
    public static int Keep(Exception exception)
    {
        t_pending = ExceptionDispatchInfo.Capture(exception);
        return ManagedException;
    }

    /// <summary>
    /// After a call into native code: rethrows the kept exception, else turns a
    /// failed status into a <see cref="CrossingException"/>.
    /// </summary>
    public static void Fail(int status, string? nativeMessage)
    {
        ExceptionDispatchInfo? pending = t_pending;
        if (pending != null)
        {
            t_pending = null;
            pending.Throw();
        }
        if (status != Ok)
            throw new CrossingException(status, nativeMessage);
    }

    /// <summary>Every entry from the host: releases what finalisers queued, on the host's thread.</summary>
    public static void Enter() => DeferredRelease.Drain();

    /// <summary>At shutdown: collects, waits for finalisers and releases everything they queued.</summary>
    public static void Shutdown()
    {
        GC.Collect();
        GC.WaitForPendingFinalizers();
        GC.Collect();
        DeferredRelease.Drain();
    }

    /// <summary>A strong handle to the managed owner of a native bridge; the bridge frees it.</summary>
    public static nint NewOwner(object owner)
    {
        ArgumentNullException.ThrowIfNull(owner);
        nint handle = GCHandle.ToIntPtr(GCHandle.Alloc(owner));
        Interlocked.Increment(ref s_ownerHandles);
        return handle;
    }

    public static T Owner<T>(nint handle) where T : class
    {
        if (handle == 0)
            throw new ArgumentNullException(nameof(handle));
        return (T)GCHandle.FromIntPtr(handle).Target!;
    }

    public static void FreeOwner(nint handle)
    {
        if (handle == 0)
            return;
        GCHandle.FromIntPtr(handle).Free();
        Interlocked.Decrement(ref s_ownerHandles);
    }

    /// <summary>A generated layout check: the runtime's view of a struct against the table's.</summary>
    public static void CheckLayout(string what, int actual, int expected)
    {
        if (actual != expected)
            throw new InvalidOperationException($"Crossing layout of {what} is {actual}, the table says {expected}.");
    }
}
