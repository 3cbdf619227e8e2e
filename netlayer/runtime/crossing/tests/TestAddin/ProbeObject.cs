using System;

namespace Orvane.Tessaro.Runtime.Crossing.Probe;

/// <summary>The managed owner of a native bridge: the host's audit of the bridge calls <see cref="Audit"/>.</summary>
public class ProbeObject : IDisposable
{
    private nint _native;

    public ProbeObject()
    {
        nint owner = Boundary.NewOwner(this);
        try
        {
            _native = ProbeAbi.Probe_CreateBridge(owner);
        }
        catch
        {
            Boundary.FreeOwner(owner);
            throw;
        }
    }

    public nint Native => _native;

    public int Audits { get; private set; }

    public virtual int Audit(nint info)
    {
        ++Audits;
        return 0;
    }

    /// <summary>Asks the host to audit this object; the host calls back into <see cref="Audit"/>.</summary>
    public int HostAudit() => ProbeAbi.Probe_HostAudit(_native);

    /// <summary>Deletes the native bridge, whose destructor frees the handle to this owner.</summary>
    public void Dispose()
    {
        nint native = _native;
        _native = 0;
        if (native != 0)
            ProbeAbi.Probe_DeleteObject(native);
    }
}

public sealed class AuditRefusedException : System.Exception
{
    public AuditRefusedException(string message) : base(message) { }
}

/// <summary>An override that throws: the exception must reach the caller of <see cref="ProbeObject.HostAudit"/>.</summary>
public sealed class RefusingObject : ProbeObject
{
    public System.Exception? Thrown { get; private set; }

    public override int Audit(nint info)
    {
        Thrown = new AuditRefusedException("audit refused by the add-in");
        throw Thrown;
    }
}

/// <summary>A wrapper that owns a plain native object; finalised, it queues the release for the host's thread.</summary>
public sealed class PlainWrapper : IDisposable
{
    private static readonly Action<nint> s_release = native => ProbeAbi.Probe_ReleasePlain(native);
    private nint _native;

    public PlainWrapper() => _native = ProbeAbi.Probe_CreatePlain();

    public void Dispose()
    {
        nint native = _native;
        _native = 0;
        if (native != 0)
            ProbeAbi.Probe_ReleasePlain(native);
        GC.SuppressFinalize(this);
    }

    ~PlainWrapper()
    {
        if (_native != 0)
            DeferredRelease.Enqueue(_native, s_release);
    }
}
