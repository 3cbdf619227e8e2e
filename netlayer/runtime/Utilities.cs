namespace Orvane.Tessaro.Runtime;

public static partial class Utilities
{
    /// <summary>The host's text for a status.</summary>
    public static string GetErrorStatus(ErrorStatus es) => Exception.StatusText(es);
}
