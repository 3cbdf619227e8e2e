using System;

namespace Orvane.Tessaro.Runtime;

/// <summary>The checks every wrapper makes after a native call.</summary>
public static partial class Interop
{
    // Results of the host's older function-call interface.
    private const int OmsNormal = 5100;
    private const int OmsPromptOk = 5000;
    private const int OmsCancelled = -5002;

    public static void Check(int status)
    {
        if (status != 0)
            throw new Exception((ErrorStatus)status);
    }

    public static void ThrowExceptionForErrorStatus(int status) => throw new Exception((ErrorStatus)status);

    public static void CheckOms(int result)
    {
        if (result != OmsNormal)
            throw new Exception(ErrorStatus.InvalidInput);
    }

    /// <summary>False for a cancelled prompt, true for success; anything else throws.</summary>
    public static bool CheckOmsForCancel(int result)
    {
        if (result == OmsCancelled)
            return false;
        if (result == OmsPromptOk || result == OmsNormal)
            return true;
        throw new Exception(ErrorStatus.InvalidInput);
    }

    public static void CheckBool(bool ok)
    {
        if (!ok)
            throw new InvalidOperationException();
    }

    public static void CheckBoolean(int ok)
    {
        if (ok == 0)
            throw new InvalidOperationException();
    }

    public static void CheckNull(IntPtr p)
    {
        if (p == IntPtr.Zero)
            throw new NullReferenceException();
    }
}
