using System;
using System.Runtime.InteropServices;
using Orvane.Tessaro.Runtime;

namespace Orvane.Tessaro.Geometry;

/// <summary>
/// A host array header (data pointer, physical, logical and grow length) laid
/// over a collection's pinned backing array for one host call. Both lengths
/// are the count; a null or empty collection gives a null data pointer and
/// lengths 0, grow length 0 for null and 1 otherwise. Disposing clears the
/// header before freeing the pin, so the host never frees managed memory.
/// </summary>
public abstract unsafe class ToConstOvGeArray<T> : IDisposable where T : unmanaged
{
    private HostArrayHeader* m_header;
    private GCHandle m_pin;

    private protected ToConstOvGeArray(ArrayCollection<T>? collection)
    {
        m_header = (HostArrayHeader*)NativeMemory.AllocZeroed((nuint)sizeof(HostArrayHeader));
        if (collection == null)
            return;
        m_header->GrowLength = 1;
        if (collection.Count == 0)
            return;
        m_pin = GCHandle.Alloc(collection.GetInternalArray(), GCHandleType.Pinned);
        m_header->Data = m_pin.AddrOfPinnedObject();
        m_header->PhysicalLength = m_header->LogicalLength = collection.Count;
    }

    /// <summary>The header's address, the host's <c>const OvArray&amp;</c>.</summary>
    public nint Address
    {
        get
        {
            ObjectDisposedException.ThrowIf(m_header == null, this);
            return (nint)m_header;
        }
    }

    public void Dispose()
    {
        if (m_header == null)
            return;
        *m_header = default;
        if (m_pin.IsAllocated)
            m_pin.Free();
        NativeMemory.Free(m_header);
        m_header = null;
        GC.SuppressFinalize(this);
    }
}

public sealed class ToConstOvGeDoubleArray(DoubleCollection? collection) : ToConstOvGeArray<double>(collection);

public sealed class ToConstOvGeIntArray(IntegerCollection? collection) : ToConstOvGeArray<int>(collection);

public sealed class ToConstOvGeInt32Array(Int32Collection? collection) : ToConstOvGeArray<int>(collection);

public sealed class ToConstOvGeUInt32Array(UInt32Collection? collection) : ToConstOvGeArray<uint>(collection);

public sealed class ToConstOvGeIntPtrArray(IntPtrCollection? collection) : ToConstOvGeArray<nint>(collection);
