using System;
using System.Runtime.InteropServices;
using System.Runtime.Loader;

namespace Orvane.Tessaro.Runtime.Crossing.SecondAddin;

public static unsafe class Entry
{
    /// <summary>The owner handles the shared library counts, as this add-in sees them.</summary>
    [UnmanagedCallersOnly]
    public static int OwnerHandles() => Boundary.OwnerHandles;

    [UnmanagedCallersOnly]
    public static int SharedLibrary(char* location, int capacity)
    {
        var assembly = typeof(Boundary).Assembly;
        string text = assembly.Location;
        int n = Math.Min(text.Length, capacity - 1);
        text.AsSpan(0, n).CopyTo(new Span<char>(location, capacity));
        location[n] = '\0';
        return AssemblyLoadContext.GetLoadContext(assembly) == AssemblyLoadContext.Default ? 1 : 0;
    }
}
