using System;
using Orvane.Tessaro.Runtime;
using Orvane.Tessaro.Runtime.Crossing;

namespace Orvane.Tessaro.Runtime.Tests.WrapperAddin;

/// <summary>A managed subclass of a host line: its CopyFrom overrides the host's.</summary>
public sealed class TestLine : RXObject
{
    public enum Mode { CallBase, ThrowStatus, ThrowOther }

    public TestLine()
    {
        nint owner = Boundary.NewOwner(this);
        Interop.AttachUnmanagedObject(this, WrapperTestAbi.TestLine_NewBridge(owner), true);
    }

    public Mode Behaviour { get; set; }
    public int Overrides { get; private set; }
    public System.Exception? Thrown { get; private set; }

    public override void CopyFrom(RXObject source)
    {
        ++Overrides;
        switch (Behaviour)
        {
            case Mode.CallBase:
                base.CopyFrom(source);
                return;
            case Mode.ThrowStatus:
                throw Thrown = new Orvane.Tessaro.Runtime.Exception(ErrorStatus.WasErased, "refused by the add-in");
            default:
                throw Thrown = new InvalidOperationException("the add-in failed");
        }
    }

    // The bridge's call of the override.
    internal ErrorStatus CopyFromOverride(nint source)
    {
        CopyFrom(RXObject.Create(source, false)!);
        return ErrorStatus.OK;
    }

    /// <summary>What the host does: its virtual copyFrom on this line.</summary>
    public void HostCopyFrom(RXObject source) => WrapperTestAbi.TestLine_HostCopyFrom(UnmanagedObject, source.UnmanagedObject);

    public int Flags => WrapperTestAbi.TestLine_Flags(UnmanagedObject);
}
