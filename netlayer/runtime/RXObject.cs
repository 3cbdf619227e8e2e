using System;
using Orvane.Tessaro.Runtime.Crossing;

namespace Orvane.Tessaro.Runtime;

/// <summary>The wrapper of any host object of the run-time class system.</summary>
[Wrapper("OvRxObject")]
public abstract class RXObject : DisposableWrapper, IComparable
{
    protected RXObject(IntPtr unmanagedObject, bool autoDelete)
        : base(unmanagedObject, autoDelete)
    {
    }

    protected RXObject()
    {
    }

    /// <summary>
    /// The wrapper of a native object, made by the factory of its class or of
    /// its nearest ancestor; a bridge gives its own managed owner. Zero gives null.
    /// </summary>
    public static RXObject? Create(IntPtr unmanagedObject, bool autoDelete)
    {
        if (unmanagedObject == IntPtr.Zero)
            return null;
        nint handle = RuntimeAbi.RXObject_CreateWrapper(unmanagedObject, autoDelete);
        if (handle == 0)
            throw new InvalidOperationException();
        try
        {
            return (RXObject)Boundary.Owner<object>(handle);
        }
        finally
        {
            Boundary.FreeOwner(handle);
        }
    }

    /// <summary>The host class the type's first wrapper attribute names; null when it is not registered.</summary>
    public static RXClass? GetClass(Type wrapperType)
    {
        ArgumentNullException.ThrowIfNull(wrapperType);
        object[] attributes = wrapperType.GetCustomAttributes(typeof(WrapperAttribute), true);
        var attribute = (WrapperAttribute)attributes[0];
        IntPtr found = RuntimeAbi.RXClass_Find(attribute.WrappedClass);
        return found == IntPtr.Zero ? null : new RXClass(found, false);
    }

    public RXClass GetRXClass() => new RXClass(RuntimeAbi.RXObject_IsA(GetImpObj()), false);

    public IntPtr X(RXClass protocolClass) => RuntimeAbi.RXObject_X(GetImpObj(), ImpOf(protocolClass));

    public IntPtr QueryX(RXClass protocolClass) => RuntimeAbi.RXObject_QueryX(GetImpObj(), ImpOf(protocolClass));

    /// <summary>A copy of the native object, owned by its wrapper.</summary>
    public virtual object? Clone() => Create(RuntimeAbi.RXObject_Clone(GetImpObj()), true);

    public virtual void CopyFrom(RXObject source)
    {
        ArgumentNullException.ThrowIfNull(source);
        RuntimeAbi.RXObject_CopyFrom(GetImpObj(), source.GetImpObj());
    }

    public int CompareTo(object? obj) => 0;

    protected override void DeleteUnmanagedObject()
    {
        IntPtr p = UnmanagedObject;
        if (p != IntPtr.Zero)
            RuntimeAbi.RXObject_Delete(p);
    }

    /// <summary>The native object; a disposed wrapper throws.</summary>
    internal IntPtr GetImpObj()
    {
        IntPtr p = UnmanagedObject;
        Interop.CheckNull(p);
        return p;
    }

    private static IntPtr ImpOf(RXClass protocolClass)
    {
        ArgumentNullException.ThrowIfNull(protocolClass);
        return protocolClass.GetImpObj();
    }

    public override bool Equals(object? obj) => base.Equals(obj);

    public override int GetHashCode() => base.GetHashCode();
}

/// <summary>The wrapper of a host object whose class has no more specific wrapper.</summary>
internal sealed class ImpRXObject : RXObject
{
    internal ImpRXObject(IntPtr unmanagedObject, bool autoDelete)
        : base(unmanagedObject, autoDelete)
    {
    }
}
