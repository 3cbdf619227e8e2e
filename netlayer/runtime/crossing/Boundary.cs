using System;
using System.Collections.Generic;
using System.Runtime.ExceptionServices;
using System.Runtime.InteropServices;
using System.Threading;

namespace Orvane.Tessaro.Runtime.Crossing;

/// <summary>
/// The managed side of the boundary with the native half. A managed exception
/// never unwinds through a native frame: a trampoline keeps it for its thread
/// and returns <see cref="ManagedException"/>; the managed caller of the
/// crossing that led there gets the same exception back when its call returns.
/// Where the host called with no managed call waiting on the thread, nobody
/// would receive it: it is recorded instead (<see cref="Unobserved"/>).
/// </summary>
public static class Boundary
{
    public const int Ok = 0;
    public const int NativeException = 1;
    public const int ManagedException = 2;
    public const int NotRegistered = 3;
    public const int BadRegistration = 4;
    public const int NotImplemented = 5;

    // Recorded exceptions kept for reading; older ones are dropped.
    private const int UnobservedLimit = 64;

    [ThreadStatic] private static ExceptionDispatchInfo? t_pending;
    [ThreadStatic] private static int t_calls;
    private static int s_ownerHandles;
    private static readonly Queue<System.Exception> s_unobserved = new();

    /// <summary>True while a kept exception waits for its managed caller on this thread.</summary>
    public static bool HasPending => t_pending != null;

    /// <summary>The number of owner handles native bridges hold.</summary>
    public static int OwnerHandles => Volatile.Read(ref s_ownerHandles);

    /// <summary>Managed calls into the native side in flight on this thread.</summary>
    public static int CallsInFlight => t_calls;

    /// <summary>Before a generated call into the native side.</summary>
    public static void Call() => ++t_calls;

    /// <summary>When that call has returned, before its status is checked.</summary>
    public static void Return()
    {
        if (t_calls > 0)
            --t_calls;
    }

    /// <summary>
    /// Keeps an exception of a trampoline for the managed call waiting on this
    /// thread; with none waiting, records it. The returned status goes to the native caller.
    /// </summary>
    public static int Keep(System.Exception exception)
    {
        if (t_calls > 0)
            t_pending = ExceptionDispatchInfo.Capture(exception);
        else
            Record(exception);
        return ManagedException;
    }

    /// <summary>Exceptions of host-started callbacks that no managed caller received, oldest first.</summary>
    public static System.Exception[] Unobserved
    {
        get
        {
            lock (s_unobserved)
                return s_unobserved.ToArray();
        }
    }

    public static void ClearUnobserved()
    {
        lock (s_unobserved)
            s_unobserved.Clear();
    }

    private static void Record(System.Exception exception)
    {
        lock (s_unobserved)
        {
            if (s_unobserved.Count == UnobservedLimit)
                s_unobserved.Dequeue();
            s_unobserved.Enqueue(exception);
        }
    }

    /// <summary>
    /// After a call into native code: rethrows the kept exception, else turns a
    /// failed status into a <see cref="CrossingException"/>; host work out of
    /// reach is a <see cref="NotSupportedException"/> naming the member.
    /// </summary>
    public static void Fail(int status, string? nativeMessage)
    {
        ExceptionDispatchInfo? pending = t_pending;
        if (pending != null)
        {
            t_pending = null;
            pending.Throw();
        }
        if (status == NotImplemented)
            throw new NotSupportedException($"{nativeMessage} is not supported here.");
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

    /// <summary>A new string from a null-terminated wide string; a zero pointer gives an empty string.</summary>
    public static unsafe string WcharToString(nint text) => text == 0 ? string.Empty : new string((char*)text);

    /// <summary>Frees a buffer the host allocated for its caller (ovutDelBuffer); zero is no buffer.</summary>
    public static void FreeHostBuffer(nint buffer)
    {
        if (buffer != 0)
            Orvane.Tessaro.Runtime.RuntimeAbi.HostBuffer_Delete(buffer);
    }
}
