using System;

namespace Orvane.Tessaro.Runtime;

public static partial class Interop
{
    public static void SetAutoDelete(DisposableWrapper wrapper, bool autoDelete)
    {
        ArgumentNullException.ThrowIfNull(wrapper);
        wrapper.AutoDelete = autoDelete;
    }

    public static void AttachUnmanagedObject(DisposableWrapper wrapper, IntPtr unmanagedObject, bool autoDelete)
    {
        ArgumentNullException.ThrowIfNull(wrapper);
        wrapper.AttachObject(unmanagedObject, autoDelete);
    }

    public static void DetachUnmanagedObject(DisposableWrapper wrapper)
    {
        ArgumentNullException.ThrowIfNull(wrapper);
        wrapper.DetachObject();
    }
}
