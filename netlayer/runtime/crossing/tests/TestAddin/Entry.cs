using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using System.Runtime.Loader;
using Shared = Orvane.Tessaro.Runtime.Tests.Shared;

namespace Orvane.Tessaro.Runtime.Crossing.Probe;

/// <summary>
/// The add-in's entries from the host. Each enters through the boundary (so
/// queued releases run first on the host's thread), and none lets an
/// exception out: it answers with a code and texts instead.
/// </summary>
public static unsafe class Entry
{
    private static bool s_initialized;

    private static void Begin()
    {
        Boundary.Enter();
        if (!s_initialized)
        {
            ProbeAbi.Initialize();
            s_initialized = true;
        }
    }

    private static void Copy(string? text, char* buffer, int capacity)
    {
        if (buffer == null || capacity <= 0)
            return;
        text ??= "";
        int n = Math.Min(text.Length, capacity - 1);
        text.AsSpan(0, n).CopyTo(new Span<char>(buffer, capacity));
        buffer[n] = '\0';
    }

    /// <summary>
    /// The host audits a bridge whose override throws. 0: the caller caught the
    /// very exception the override threw; 1: nothing was thrown; 2: another exception.
    /// </summary>
    [UnmanagedCallersOnly]
    public static int OverrideThrows(char* type, char* message, int capacity)
    {
        try
        {
            Begin();
            using var refusing = new RefusingObject();
            try
            {
                refusing.HostAudit();
                return 1;
            }
            catch (System.Exception e)
            {
                Copy(e.GetType().FullName, type, capacity);
                Copy(e.Message, message, capacity);
                return ReferenceEquals(e, refusing.Thrown) ? 0 : 2;
            }
        }
        catch (System.Exception e)
        {
            Copy(e.ToString(), message, capacity);
            return -1;
        }
    }

    /// <summary>A host call that throws in C++: the caller gets a CrossingException with its message.</summary>
    [UnmanagedCallersOnly]
    public static int NativeThrows(char* type, char* message, int capacity)
    {
        try
        {
            Begin();
            try
            {
                ProbeAbi.Probe_Fail("the host refused: ünïcode kept");
                return 1;
            }
            catch (System.Exception e)
            {
                Copy(e.GetType().FullName, type, capacity);
                Copy(e.Message, message, capacity);
                return e is CrossingException { Status: Boundary.NativeException } ? 0 : 2;
            }
        }
        catch (System.Exception e)
        {
            Copy(e.ToString(), message, capacity);
            return -1;
        }
    }

    /// <summary>A bridge whose managed owner only the native side keeps; returns the native object.</summary>
    [UnmanagedCallersOnly]
    public static nint CreateBridge()
    {
        try
        {
            Begin();
            return MakeBridge();
        }
        catch (System.Exception)
        {
            return 0;
        }
    }

    [MethodImpl(MethodImplOptions.NoInlining)]
    private static nint MakeBridge() => new ProbeObject().Native;

    /// <summary>Full collection with finalisers; returns the number of releases then queued.</summary>
    [UnmanagedCallersOnly]
    public static int Collect() => Shared.Finalisation.CollectAll();

    /// <summary>Wrappers of plain native objects dropped without Dispose; returns the releases queued after a collection.</summary>
    [UnmanagedCallersOnly]
    public static int DropWrappers(int count)
    {
        try
        {
            Begin();
            Drop(count);
            return Shared.Finalisation.CollectAll();
        }
        catch (System.Exception)
        {
            return -1;
        }
    }

    [MethodImpl(MethodImplOptions.NoInlining)]
    private static void Drop(int count)
    {
        for (int i = 0; i < count; ++i)
            _ = new PlainWrapper();
    }

    /// <summary>A wrapper disposed twice, then collected: one release.</summary>
    [UnmanagedCallersOnly]
    public static int DisposeTwice()
    {
        try
        {
            Begin();
            var wrapper = new PlainWrapper();
            wrapper.Dispose();
            wrapper.Dispose();
            return 0;
        }
        catch (System.Exception)
        {
            return -1;
        }
    }

    /// <summary>An entry that does nothing but enter: queued releases run.</summary>
    [UnmanagedCallersOnly]
    public static int Touch()
    {
        try
        {
            Begin();
            return 0;
        }
        catch (System.Exception)
        {
            return -1;
        }
    }

    [UnmanagedCallersOnly]
    public static int Shutdown()
    {
        try
        {
            Boundary.Shutdown();
            return DeferredRelease.Pending;
        }
        catch (System.Exception)
        {
            return -1;
        }
    }

    /// <summary>A struct passed by address through a crossing.</summary>
    [UnmanagedCallersOnly]
    public static double Weigh(double x, double y, double z, int weight)
    {
        try
        {
            Begin();
            var vector = new ProbeVector { x = x, y = y, z = z, weight = weight };
            return ProbeAbi.Probe_Weigh(&vector);
        }
        catch (System.Exception)
        {
            return double.NaN;
        }
    }

    [UnmanagedCallersOnly]
    public static int OwnerHandles() => Boundary.OwnerHandles;

    /// <summary>Which copy of the shared library this add-in sees: its file, and whether it is in the default context.</summary>
    [UnmanagedCallersOnly]
    public static int SharedLibrary(char* location, int capacity)
    {
        var assembly = typeof(Boundary).Assembly;
        Copy(assembly.Location, location, capacity);
        return AssemblyLoadContext.GetLoadContext(assembly) == AssemblyLoadContext.Default ? 1 : 0;
    }
}
