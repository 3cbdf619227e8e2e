using System;
using Orvane.Tessaro.Runtime.Crossing;

namespace Orvane.Tessaro.Runtime.Tests.Shared;

// Shared by the test add-ins: a full collection with finalisers.
internal static class Finalisation
{
    /// <summary>Collects twice, waiting for finalisers; returns the releases then queued.</summary>
    internal static int CollectAll()
    {
        GC.Collect();
        GC.WaitForPendingFinalizers();
        GC.Collect();
        GC.WaitForPendingFinalizers();
        return DeferredRelease.Pending;
    }
}
