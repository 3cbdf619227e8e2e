using System;
using System.Collections;
using System.Collections.Generic;

namespace Orvane.Tessaro.Geometry;

/// <summary>
/// A collection of values over a managed array and a count. The array crosses
/// to the host as it stands: the host array helpers pin it and lay a host
/// array header over it, so no element is converted.
/// </summary>
public abstract class ArrayCollection<T> : IList<T> where T : unmanaged
{
    private const int DefaultCapacity = 10;

    private T[] m_imp;
    private int m_count;

    protected ArrayCollection() : this(DefaultCapacity) { }

    protected ArrayCollection(int capacity)
    {
        ArgumentOutOfRangeException.ThrowIfNegative(capacity);
        m_imp = new T[capacity];
    }

    protected ArrayCollection(T[] values)
    {
        ArgumentNullException.ThrowIfNull(values);
        m_imp = (T[])values.Clone();
        m_count = values.Length;
    }

    // Adopts the array without copying.
    private protected ArrayCollection(T[] values, int count)
    {
        ArgumentNullException.ThrowIfNull(values);
        ArgumentOutOfRangeException.ThrowIfNegative(count);
        ArgumentOutOfRangeException.ThrowIfGreaterThan(count, values.Length);
        m_imp = values;
        m_count = count;
    }

    public int Count => m_count;

    public int Capacity
    {
        get => m_imp.Length;
        set
        {
            ArgumentOutOfRangeException.ThrowIfLessThan(value, m_count);
            if (value != m_imp.Length)
                Array.Resize(ref m_imp, value);
        }
    }

    public bool IsReadOnly => false;

    public T this[int index]
    {
        get
        {
            CheckIndex(index);
            return m_imp[index];
        }
        set
        {
            CheckIndex(index);
            m_imp[index] = value;
        }
    }

    public void Add(T value)
    {
        Reserve(m_count + 1);
        m_imp[m_count++] = value;
    }

    public void AddRange(T[] values)
    {
        ArgumentNullException.ThrowIfNull(values);
        Reserve(m_count + values.Length);
        values.CopyTo(m_imp, m_count);
        m_count += values.Length;
    }

    public void Insert(int index, T value)
    {
        ArgumentOutOfRangeException.ThrowIfNegative(index);
        ArgumentOutOfRangeException.ThrowIfGreaterThan(index, m_count);
        Reserve(m_count + 1);
        Array.Copy(m_imp, index, m_imp, index + 1, m_count - index);
        m_imp[index] = value;
        ++m_count;
    }

    public bool Remove(T value)
    {
        int index = IndexOf(value);
        if (index < 0)
            return false;
        RemoveAt(index);
        return true;
    }

    public void RemoveAt(int index)
    {
        CheckIndex(index);
        Array.Copy(m_imp, index + 1, m_imp, index, m_count - index - 1);
        --m_count;
    }

    public void Clear() => m_count = 0;

    public bool Contains(T value) => IndexOf(value) >= 0;

    public int IndexOf(T value) => Array.IndexOf(m_imp, value, 0, m_count);

    public void CopyTo(T[] array, int start) => Array.Copy(m_imp, 0, array, start, m_count);

    public T[] ToArray() => m_imp.AsSpan(0, m_count).ToArray();

    public void TrimToSize() => Capacity = m_count;

    public IEnumerator<T> GetEnumerator()
    {
        for (int i = 0; i < m_count; ++i)
            yield return m_imp[i];
    }

    IEnumerator IEnumerable.GetEnumerator() => GetEnumerator();

    // The backing array, not copied: its first Count elements are the values.
    internal T[] GetInternalArray() => m_imp;

    // Replaces the backing array by one the collection adopts.
    internal void SetInternalArray(T[] values, int count)
    {
        ArgumentNullException.ThrowIfNull(values);
        ArgumentOutOfRangeException.ThrowIfNegative(count);
        ArgumentOutOfRangeException.ThrowIfGreaterThan(count, values.Length);
        m_imp = values;
        m_count = count;
    }

    private void CheckIndex(int index)
    {
        if ((uint)index >= (uint)m_count)
            throw new ArgumentOutOfRangeException(nameof(index));
    }

    private void Reserve(int needed)
    {
        if (needed > m_imp.Length)
            Array.Resize(ref m_imp, Math.Max(needed, Math.Max(DefaultCapacity, m_imp.Length * 2)));
    }
}

public sealed class DoubleCollection : ArrayCollection<double>
{
    public DoubleCollection() { }
    public DoubleCollection(int capacity) : base(capacity) { }
    public DoubleCollection(double[] values) : base(values) { }
    internal DoubleCollection(double[] values, int count) : base(values, count) { }
}

public sealed class IntegerCollection : ArrayCollection<int>
{
    public IntegerCollection() { }
    public IntegerCollection(int capacity) : base(capacity) { }
    public IntegerCollection(int[] values) : base(values) { }
    internal IntegerCollection(int[] values, int count) : base(values, count) { }
}

public sealed class Int32Collection : ArrayCollection<int>
{
    public Int32Collection() { }
    public Int32Collection(int capacity) : base(capacity) { }
    public Int32Collection(int[] values) : base(values) { }
    internal Int32Collection(int[] values, int count) : base(values, count) { }
}

public sealed class UInt32Collection : ArrayCollection<uint>
{
    public UInt32Collection() { }
    public UInt32Collection(int capacity) : base(capacity) { }
    public UInt32Collection(uint[] values) : base(values) { }
    internal UInt32Collection(uint[] values, int count) : base(values, count) { }
}

public sealed class IntPtrCollection : ArrayCollection<nint>
{
    public IntPtrCollection() { }
    public IntPtrCollection(int capacity) : base(capacity) { }
    public IntPtrCollection(nint[] values) : base(values) { }
    internal IntPtrCollection(nint[] values, int count) : base(values, count) { }
}
