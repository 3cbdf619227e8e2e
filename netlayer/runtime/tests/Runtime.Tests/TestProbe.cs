using System.IO;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace Orvane.Tessaro.Runtime.Tests;

// The test probe's native half sits beside this assembly.
internal static class TestProbe
{
    private static nint s_handle;

#pragma warning disable CA2255
    [ModuleInitializer]
#pragma warning restore CA2255
    internal static void Load()
    {
        var assembly = typeof(TestProbe).Assembly;
        s_handle = NativeLibrary.Load(Path.Combine(Path.GetDirectoryName(assembly.Location)!, RuntimeTestAbi.Library));
        NativeLibrary.SetDllImportResolver(assembly, (name, _, _) => name == RuntimeTestAbi.Library ? s_handle : 0);
        RuntimeTestAbi.Initialize();
    }
}
