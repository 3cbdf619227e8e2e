using System;
using System.Collections.Concurrent;
using System.Threading;

namespace Orvane.Tessaro.Runtime.Crossing;

/// <summary>
/// Native objects whose wrappers were finalised without Dispose. A finaliser
/// never calls the host (a throw on the finaliser thread would end the
/// process); it queues the release here, and the host's thread runs the queue
/// at its next entry into managed code and at shutdown.
/// </summary>
public static class DeferredRelease
{
    private static readonly ConcurrentQueue<(nint Native, Action<nint> Release)> s_queue = new();
    private static int s_draining;

    public static int Pending => s_queue.Count;

    /// <summary>Called from a finaliser: queues the release of a native object.</summary>
    public static void Enqueue(nint native, Action<nint> release)
    {
        if (native != 0 && release != null)
            s_queue.Enqueue((native, release));
    }

    /// <summary>
    /// Runs every queued release on the calling thread, each once. A release
    /// that throws does not stop the others; the first exception is rethrown
    /// when the queue is empty. Returns the number of releases run.
    /// </summary>
    public static int Drain()
    {
        // A release that enters managed code again must not drain recursively.
        if (Interlocked.Exchange(ref s_draining, 1) == 1)
            return 0;
        int count = 0;
        System.Exception? first = null;
        try
        {
            while (s_queue.TryDequeue(out var item))
            {
                ++count;
                try
                {
                    item.Release(item.Native);
                }
                catch (System.Exception e)
                {
                    first ??= e;
                }
            }
        }
        finally
        {
            Volatile.Write(ref s_draining, 0);
        }
        if (first != null)
            System.Runtime.ExceptionServices.ExceptionDispatchInfo.Throw(first);
        return count;
    }
}
