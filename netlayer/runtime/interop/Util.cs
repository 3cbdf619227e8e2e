using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

[assembly: InternalsVisibleTo("Runtime.Tests")]

namespace Orvane.Tessaro.Runtime;

/// <summary>
/// A wrapper over host objects that live in host arrays: how big one is, how
/// the host copies one into a new object of its own, and how a wrapper is made.
/// </summary>
internal interface IHostArrayElement<M> where M : DisposableWrapper
{
    static abstract int ElementSize { get; }
    static abstract nint CopyNew(nint element);
    static abstract M Wrap(nint element, bool autoDelete);
}

/// <summary>The head of a host array (OvArray): data pointer, physical, logical and grow length.</summary>
[StructLayout(LayoutKind.Sequential)]
internal struct HostArrayHeader
{
    public nint Data;
    public int PhysicalLength;
    public int LogicalLength;
    public int GrowLength;
}

/// <summary>The array converters the wrappers share.</summary>
internal static unsafe class Util
{
    /// <summary>
    /// Wrappers of a host array's elements, as many as its logical length. With
    /// <paramref name="copy"/> each is a new host object the wrapper owns;
    /// without, each points into the array's storage and owns nothing, so the
    /// array must outlive the wrappers.
    /// </summary>
    internal static M[] ToMgdArray<M>(nint hostArray, bool copy) where M : DisposableWrapper, IHostArrayElement<M>
    {
        Interop.CheckNull(hostArray);
        var header = (HostArrayHeader*)hostArray;
        var result = new M[header->LogicalLength];
        for (int i = 0; i < result.Length; ++i)
        {
            nint element = header->Data + i * M.ElementSize;
            result[i] = copy ? M.Wrap(M.CopyNew(element), true) : M.Wrap(element, false);
        }
        return result;
    }

    internal static void CreateEmptyArrayIfNull<T>(ref T[]? array) => array ??= [];

    internal static void CreateEmptyObjectIfNull<T>(ref T? value) where T : new() => value ??= new T();
}
