using System;
using System.Reflection;
using Orvane.Tessaro.Runtime.Crossing;

namespace Orvane.Tessaro.Runtime;

/// <summary>
/// A managed object standing for a native one: the pointer and whether this
/// wrapper owns it. An owning wrapper is registered for finalisation, a
/// non-owning one is not; Attach and Detach keep the two in step.
/// </summary>
public abstract class DisposableWrapper : MarshalByRefObject, IDisposable
{
    private const BindingFlags CreateFlags = (BindingFlags)0x10234;

    private IntPtr m_imp;
    private bool m_bAutoDelete;

    protected DisposableWrapper(IntPtr unmanagedObject, bool autoDelete)
    {
        m_bAutoDelete = true;
        Attach(unmanagedObject, autoDelete);
    }

    protected DisposableWrapper()
    {
        m_bAutoDelete = true;
        Detach();
    }

    ~DisposableWrapper()
    {
        Dispose(false);
    }

    public IntPtr UnmanagedObject
    {
        get
        {
            IntPtr p = m_imp;
            GC.KeepAlive(this);
            return p;
        }
    }

    public bool IsDisposed => m_imp == IntPtr.Zero;

    public bool AutoDelete
    {
        get => m_bAutoDelete;
        set
        {
            if (value == m_bAutoDelete)
                return;
            IntPtr p = m_imp;
            Detach();
            Attach(p, value);
        }
    }

    protected void Attach(IntPtr unmanagedObject, bool autoDelete)
    {
        if (unmanagedObject == IntPtr.Zero || unmanagedObject == m_imp || m_imp != IntPtr.Zero)
            throw new InvalidOperationException();
        m_imp = unmanagedObject;
        if (m_bAutoDelete && !autoDelete)
            GC.SuppressFinalize(this);
        else if (!m_bAutoDelete && autoDelete)
            GC.ReRegisterForFinalize(this);
        m_bAutoDelete = autoDelete;
    }

    protected void Detach()
    {
        m_imp = IntPtr.Zero;
        if (m_bAutoDelete)
            GC.SuppressFinalize(this);
        m_bAutoDelete = false;
    }

    /// <summary>Releases the native object; each wrapper family says how.</summary>
    protected abstract void DeleteUnmanagedObject();

    public void Dispose()
    {
        Dispose(true);
        GC.SuppressFinalize(this);
    }

    /// <summary>
    /// From Dispose: releases now. From the finaliser: never calls the host on
    /// the finaliser thread; the release is queued and runs on the host's
    /// thread at its next entry into managed code.
    /// </summary>
    protected virtual void Dispose(bool disposing)
    {
        if (disposing)
        {
            Release();
            return;
        }
        if (m_bAutoDelete && m_imp != IntPtr.Zero)
            DeferredRelease.Enqueue(m_imp, _ => Release());
    }

    private void Release()
    {
        try
        {
            if (m_bAutoDelete && m_imp != IntPtr.Zero)
                DeleteUnmanagedObject();
        }
        finally
        {
            Detach();
        }
    }

    public override bool Equals(object? obj) => obj is DisposableWrapper other && other.m_imp == m_imp;

    public override int GetHashCode() => unchecked((int)(long)m_imp);

    public static bool operator ==(DisposableWrapper? left, DisposableWrapper? right) =>
        left is null ? right is null : left.Equals(right);

    public static bool operator !=(DisposableWrapper? left, DisposableWrapper? right) => !(left == right);

    internal static DisposableWrapper Create(Type wrapperType, IntPtr unmanagedObject, bool autoDelete) =>
        (DisposableWrapper)Activator.CreateInstance(wrapperType, CreateFlags, null,
            new object[] { unmanagedObject, autoDelete }, null)!;

    internal void AttachObject(IntPtr unmanagedObject, bool autoDelete) => Attach(unmanagedObject, autoDelete);

    internal void DetachObject() => Detach();

    // The native half's calls: a new strong handle for a bridge factory, and
    // the end of a bridge's owner when the native object is destroyed.
    internal nint NewHandle() => Boundary.NewOwner(this);

    internal void EndFromNative()
    {
        AutoDelete = false;
        Dispose();
    }
}
