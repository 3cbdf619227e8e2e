using System.Runtime.Serialization;

namespace Orvane.Tessaro.Runtime;

/// <summary>A failed host call: carries the host's status.</summary>
[System.Serializable]
public class Exception : System.Exception
{
    private const string StatusKey = "VornErrorStatus";

    private ErrorStatus m_es;

    public Exception()
    {
        m_es = ErrorStatus.InvalidInput;
    }

    /// <summary>The message is the host's text for the status.</summary>
    public Exception(ErrorStatus es)
        : base(StatusText(es))
    {
        m_es = es;
    }

    public Exception(ErrorStatus es, string message)
        : base(message)
    {
        m_es = es;
    }

    public Exception(ErrorStatus es, string message, System.Exception inner)
        : base(message, inner)
    {
        m_es = es;
    }

#pragma warning disable SYSLIB0051 // the serialisation form callers may rely on
    protected Exception(SerializationInfo info, StreamingContext context)
        : base(info, context)
    {
        m_es = (ErrorStatus)info.GetInt32(StatusKey);
    }

    [System.Obsolete("Formatter-based serialisation is obsolete.", DiagnosticId = "SYSLIB0051")]
    public override void GetObjectData(SerializationInfo info, StreamingContext context)
    {
        base.GetObjectData(info, context);
        info.AddValue(StatusKey, (int)m_es);
    }
#pragma warning restore SYSLIB0051

    public ErrorStatus ErrorStatus
    {
        get => m_es;
        set => m_es = value;
    }

    /// <summary>The host's text for a status, also for one without a member name.</summary>
    internal static string StatusText(ErrorStatus es) => RuntimeAbi.Exception_StatusText((int)es);
}
