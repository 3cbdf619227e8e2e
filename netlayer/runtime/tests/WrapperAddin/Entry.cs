using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using Orvane.Tessaro.Runtime;
using Orvane.Tessaro.Runtime.Crossing;
using Shared = Orvane.Tessaro.Runtime.Tests.Shared;

namespace Orvane.Tessaro.Runtime.Tests.WrapperAddin;

/// <summary>A wrapper type of the add-in's own over host lines.</summary>
[Wrapper("OvDbLine")]
public sealed class LineWrapper : RXObject
{
    public LineWrapper(IntPtr line, bool autoDelete) : base(line, autoDelete) { }
}

/// <summary>
/// Entries the native test host calls. Each enters through the boundary and
/// answers with a code: 0 for what the host expects, a positive number naming
/// the first check that failed, -1 for an unexpected exception.
/// </summary>
public static unsafe class Entry
{
    private static bool s_initialized;
    private static TestLine? s_kept;

    private static void Begin()
    {
        Boundary.Enter();
        if (!s_initialized)
        {
            WrapperTestAbi.Initialize();
            s_initialized = true;
        }
    }

    private static int Run(Func<int> body)
    {
        try
        {
            Begin();
            return body();
        }
        catch (System.Exception e)
        {
            Console.Error.WriteLine(e);
            return -1;
        }
    }

    /// <summary>Wraps every line, the first `owning` of them owning, and drops the wrappers.</summary>
    [UnmanagedCallersOnly]
    public static int WrapAndDrop(nint* lines, int count, int owning) => Run(() =>
    {
        int failures = Wrap(lines, count, owning);
        return failures;
    });

    [MethodImpl(MethodImplOptions.NoInlining)]
    private static int Wrap(nint* lines, int count, int owning)
    {
        int wrong = 0;
        for (int i = 0; i < count; ++i)
        {
            RXObject? wrapper = RXObject.Create(lines[i], i < owning);
            if (wrapper == null || wrapper.GetType().Name != "ImpRXObject" || wrapper.AutoDelete != (i < owning))
                ++wrong;
        }
        return wrong;
    }

    /// <summary>Collect, wait for finalisers, collect: returns the releases then queued.</summary>
    [UnmanagedCallersOnly]
    public static int Collect() => Shared.Finalisation.CollectAll();

    /// <summary>An entry that only enters: queued releases run on the calling thread.</summary>
    [UnmanagedCallersOnly]
    public static int Touch() => Run(() => DeferredRelease.Pending);

    /// <summary>The clone of a non-owning wrapper owns a new object; returns it through `clone` after disposing.</summary>
    [UnmanagedCallersOnly]
    public static int CloneOwns(nint line, nint* clone) => Run(() =>
    {
        var source = RXObject.Create(line, false)!;
        if (source.Clone() is not RXObject copy)
            return 1;
        *clone = copy.UnmanagedObject;
        if (!copy.AutoDelete || copy.UnmanagedObject == line)
            return 2;
        if (copy.GetRXClass().Name != "OvDbLine")
            return 3;
        copy.Dispose();
        return copy.IsDisposed ? 0 : 4;
    });

    /// <summary>A null clone gives null, not a wrapper of zero.</summary>
    [UnmanagedCallersOnly]
    public static int CloneOfNothing(nint line) => Run(() => RXObject.Create(line, false)!.Clone() == null ? 0 : 1);

    /// <summary>copyFrom's status reaches the caller as the host exception; returns the status.</summary>
    [UnmanagedCallersOnly]
    public static int CopyFromStatus(nint target, nint source) => Run(() =>
    {
        var to = RXObject.Create(target, false)!;
        var from = RXObject.Create(source, false)!;
        try
        {
            to.CopyFrom(from);
            return 0;
        }
        catch (Orvane.Tessaro.Runtime.Exception e)
        {
            return (int)e.ErrorStatus;
        }
    });

    /// <summary>Wrappers of one pointer and two types: equal, one hash, never equal to null.</summary>
    [UnmanagedCallersOnly]
    public static int EqualityAcrossTypes(nint line) => Run(() =>
    {
        RXObject general = RXObject.Create(line, false)!;
        var own = new LineWrapper(line, false);
        if (general.GetType() == own.GetType()) return 1;
        if (!general.Equals(own) || !(general == own) || general != own) return 2;
        if (general.GetHashCode() != own.GetHashCode()) return 3;
        if (general.Equals(null) || general == null || null == own) return 4;
        DisposableWrapper? none = null, alsoNone = null;
        if (!(none == alsoNone)) return 5;
        if (general.CompareTo(own) != 0 || general.CompareTo(null) != 0) return 6;
        return 0;
    });

    /// <summary>The run-time class of a line, its parent and a class the wrapper attribute names.</summary>
    [UnmanagedCallersOnly]
    public static int ClassesOfALine(nint line) => Run(() =>
    {
        var wrapper = RXObject.Create(line, false)!;
        RXClass aClass = wrapper.GetRXClass();
        if (aClass.Name != "OvDbLine" || aClass.AutoDelete) return 1;
        RXClass? parent = aClass.MyParent;
        if (parent == null || parent.Name != "OvDbCurve") return 2;
        RXClass? named = RXObject.GetClass(typeof(LineWrapper));
        if (named == null || named != aClass) return 3;
        RXClass? root = RXObject.GetClass(typeof(RXObject));
        if (root == null || !aClass.IsDerivedFrom(root) || root.IsDerivedFrom(aClass)) return 4;
        // The wrapper of a class object is the class wrapper; nearest factory for a line is the general one.
        if (RXObject.Create(aClass.UnmanagedObject, false) is not RXClass) return 5;
        if (aClass.GetRuntimeType()?.Name != "ImpRXObject") return 6;
        try { RXObject.GetClass(typeof(Entry)); return 7; } catch (IndexOutOfRangeException) { }
        return 0;
    });

    /// <summary>A disposed wrapper throws the platform's null-reference exception, never crashes.</summary>
    [UnmanagedCallersOnly]
    public static int DisposedWrapperThrows(nint line) => Run(() =>
    {
        var wrapper = RXObject.Create(line, false)!;
        wrapper.Dispose();
        wrapper.Dispose();
        try { wrapper.GetRXClass(); return 1; } catch (NullReferenceException) { }
        try { wrapper.AutoDelete = true; return 2; } catch (InvalidOperationException) { }
        try { wrapper.CopyFrom(null!); return 3; } catch (ArgumentNullException) { }
        return RXObject.Create(IntPtr.Zero, true) == null ? 0 : 4;
    });

    /// <summary>An owning wrapper disposed twice: the line is deleted once, now.</summary>
    [UnmanagedCallersOnly]
    public static int DisposeOwningTwice(nint line) => Run(() =>
    {
        var wrapper = RXObject.Create(line, true)!;
        wrapper.Dispose();
        wrapper.Dispose();
        return wrapper.IsDisposed ? 0 : 1;
    });

    /// <summary>An override that calls its base: the host's copyFrom runs once; the line is kept for the host.</summary>
    [UnmanagedCallersOnly]
    public static int OverrideCallsBase(nint source, nint* line) => Run(() =>
    {
        var bridge = new TestLine { Behaviour = TestLine.Mode.CallBase };
        bridge.HostCopyFrom(RXObject.Create(source, false)!);
        *line = bridge.UnmanagedObject;
        s_kept = bridge;
        if (bridge.Overrides != 1) return 1;
        return bridge.Flags == 0 ? 0 : 2;
    });

    /// <summary>After the host deleted the kept line: its owner let go and was disposed.</summary>
    [UnmanagedCallersOnly]
    public static int OwnerEnded() => Run(() =>
    {
        TestLine? kept = s_kept;
        s_kept = null;
        if (kept == null) return 1;
        return kept.IsDisposed && !kept.AutoDelete ? 0 : 2;
    });

    /// <summary>A host exception thrown by the override is the operation's status, not kept.</summary>
    [UnmanagedCallersOnly]
    public static int OverrideThrowsStatus(nint source) => Run(() =>
    {
        using var bridge = new TestLine { Behaviour = TestLine.Mode.ThrowStatus };
        try
        {
            bridge.HostCopyFrom(RXObject.Create(source, false)!);
            return 1;
        }
        catch (Orvane.Tessaro.Runtime.Exception e)
        {
            if (e.ErrorStatus != ErrorStatus.WasErased) return 2;
            if (ReferenceEquals(e, bridge.Thrown)) return 3;
        }
        if (Boundary.HasPending) return 4;
        return bridge.Flags == 0 ? 0 : 5;
    });

    /// <summary>Any other exception reaches the managed caller as the same object; the bit is cleared.</summary>
    [UnmanagedCallersOnly]
    public static int OverrideThrowsOther(nint source) => Run(() =>
    {
        using var bridge = new TestLine { Behaviour = TestLine.Mode.ThrowOther };
        try
        {
            bridge.HostCopyFrom(RXObject.Create(source, false)!);
            return 1;
        }
        catch (InvalidOperationException e)
        {
            if (!ReferenceEquals(e, bridge.Thrown)) return 2;
        }
        return bridge.Flags == 0 ? 0 : 3;
    });

    /// <summary>A line whose override throws, for the host to call with no managed call waiting.</summary>
    [UnmanagedCallersOnly]
    public static nint ThrowingLine()
    {
        try
        {
            Begin();
            s_kept = new TestLine { Behaviour = TestLine.Mode.ThrowOther };
            return s_kept.UnmanagedObject;
        }
        catch (System.Exception)
        {
            return 0;
        }
    }

    /// <summary>After the host's call: nothing waits for the next call; the exception was recorded.</summary>
    [UnmanagedCallersOnly]
    public static int NothingLeftBehind() => Run(() =>
    {
        TestLine kept = s_kept!;
        s_kept = null;
        if (Boundary.HasPending) return 1;
        if (Array.IndexOf(Boundary.Unobserved, kept.Thrown) < 0) return 2;
        // An unrelated call after it succeeds.
        if (kept.Flags != 0) return 3;
        kept.Dispose();
        return 0;
    });
}
