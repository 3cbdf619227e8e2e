using System;

namespace Orvane.Tessaro.Runtime;

/// <summary>The wrapper of a host run-time class.</summary>
[Wrapper("OvRxClass")]
public class RXClass : RXObject
{
    internal RXClass(IntPtr unmanagedObject, bool autoDelete)
        : base(unmanagedObject, autoDelete)
    {
    }

    public string Name => RuntimeAbi.RXClass_Name(GetImpObj());

    public string AppName => RuntimeAbi.RXClass_AppName(GetImpObj());

    public string DxfName => RuntimeAbi.RXClass_DxfName(GetImpObj());

    public Version ClassVersion
    {
        get
        {
            long packed = RuntimeAbi.RXClass_Version(GetImpObj());
            return new Version((int)(packed >> 32), unchecked((int)packed));
        }
    }

    public int ProxyFlags => RuntimeAbi.RXClass_ProxyFlags(GetImpObj());

    /// <summary>The parent class, not owned; null for the root.</summary>
    public RXClass? MyParent
    {
        get
        {
            IntPtr parent = RuntimeAbi.RXClass_MyParent(GetImpObj());
            return parent == IntPtr.Zero ? null : new RXClass(parent, false);
        }
    }

    public bool IsDerivedFrom(RXClass other)
    {
        ArgumentNullException.ThrowIfNull(other);
        return RuntimeAbi.RXClass_IsDerivedFrom(GetImpObj(), other.GetImpObj());
    }

    /// <summary>Attaches a protocol extension; the extension's native object passes to the class.</summary>
    public IntPtr AddX(RXClass protocolClass, RXObject extension)
    {
        ArgumentNullException.ThrowIfNull(protocolClass);
        ArgumentNullException.ThrowIfNull(extension);
        return RuntimeAbi.RXClass_AddX(GetImpObj(), protocolClass.GetImpObj(), extension.GetImpObj());
    }

    public IntPtr GetX(RXClass protocolClass)
    {
        ArgumentNullException.ThrowIfNull(protocolClass);
        return RuntimeAbi.RXClass_GetX(GetImpObj(), protocolClass.GetImpObj());
    }

    public IntPtr DelX(RXClass protocolClass)
    {
        ArgumentNullException.ThrowIfNull(protocolClass);
        return RuntimeAbi.RXClass_DelX(GetImpObj(), protocolClass.GetImpObj());
    }

    public new IntPtr QueryX(RXClass protocolClass) => GetX(protocolClass);

    /// <summary>A new object of the class, owned by its wrapper.</summary>
    public RXObject? Create() => RXObject.Create(RuntimeAbi.RXClass_Create(GetImpObj()), true);

    /// <summary>The managed type the class's factory (its own or its nearest ancestor's) makes.</summary>
    public Type? GetRuntimeType()
    {
        for (RXClass? c = this; c != null; c = c.MyParent)
        {
            Type? type = WrapperFactory.TypeOf(c.Name);
            if (type != null)
                return type;
        }
        return null;
    }
}
