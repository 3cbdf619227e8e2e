using System;

namespace Orvane.Tessaro.Runtime.Crossing;

/// <summary>A crossing into native code that failed there: a C++ exception, or a broken registration.</summary>
public sealed class CrossingException : System.Exception
{
    public CrossingException(int status, string? nativeMessage)
        : base(nativeMessage ?? $"The native crossing failed with status {status}.")
    {
        Status = status;
    }

    public int Status { get; }
}
