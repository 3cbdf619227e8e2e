using System;
using System.Collections.Concurrent;
using Orvane.Tessaro.Runtime.Crossing;

namespace Orvane.Tessaro.Runtime;

/// <summary>
/// The managed half of a wrapper factory: the native factory attached to a
/// host class holds a handle to it and asks it for wrappers.
/// </summary>
internal sealed class WrapperFactory
{
    private static readonly ConcurrentDictionary<string, Type> s_types = new(StringComparer.Ordinal);

    private readonly Type m_type;

    private WrapperFactory(Type type)
    {
        m_type = type;
    }

    /// <summary>A new strong handle to a new wrapper of the native object.</summary>
    internal nint Create(nint unmanagedObject, bool autoDelete) =>
        Boundary.NewOwner(DisposableWrapper.Create(m_type, unmanagedObject, autoDelete));

    internal static Type? TypeOf(string hostClass) => s_types.TryGetValue(hostClass, out Type? type) ? type : null;

    /// <summary>Attaches a factory of the managed type to the host class; a second one replaces the first.</summary>
    internal static void Attach(string hostClass, Type wrapperType, bool bridge = false)
    {
        nint handle = Boundary.NewOwner(new WrapperFactory(wrapperType));
        try
        {
            RuntimeAbi.WrapperFactory_Attach(hostClass, handle, bridge);
        }
        catch
        {
            Boundary.FreeOwner(handle);
            throw;
        }
        s_types[hostClass] = wrapperType;
    }

    internal static void AttachAll((string HostClass, Type Wrapper)[] factories)
    {
        foreach (var (hostClass, wrapper) in factories)
            Attach(hostClass, wrapper);
    }
}
