namespace Orvane.Tessaro.Runtime.Tests;

// A wrapper over the probe's counted host objects, as host arrays hold them.
internal sealed class ElementWrapper : DisposableWrapper, IHostArrayElement<ElementWrapper>
{
    private ElementWrapper(nint element, bool autoDelete) : base(element, autoDelete) { }

    public static int ElementSize => RuntimeTestAbi.Elements_Size();
    public static nint CopyNew(nint element) => RuntimeTestAbi.Elements_Copy(element);
    public static ElementWrapper Wrap(nint element, bool autoDelete) => new(element, autoDelete);

    public double Value => RuntimeTestAbi.Elements_Value(UnmanagedObject);

    protected override void DeleteUnmanagedObject() => RuntimeTestAbi.Elements_DeleteOne(UnmanagedObject);
}
