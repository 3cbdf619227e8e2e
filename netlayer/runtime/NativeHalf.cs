using System;
using System.IO;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace Orvane.Tessaro.Runtime;

/// <summary>
/// Loads the native half beside this assembly when the assembly loads, maps
/// the tables' library name to it and registers every table's trampolines.
/// A native half the process already holds (linked by a native module that
/// bridges) is used in place of the copy beside the assembly: one per process.
/// </summary>
internal static partial class NativeHalf
{
    private const int RtldLazy = 1;
    private const int RtldNoLoad = 4;

    [LibraryImport("libc.so.6", EntryPoint = "dlopen", StringMarshalling = StringMarshalling.Utf8)]
    private static partial nint DlOpen(string name, int flags);

    internal const string FileName = "netlayer_native.dll";
    private static nint s_handle;

#pragma warning disable CA2255 // the native half must be registered before any wrapper runs
    [ModuleInitializer]
#pragma warning restore CA2255
    internal static void Load()
    {
        Assembly assembly = typeof(NativeHalf).Assembly;
        string folder = Path.GetDirectoryName(assembly.Location) ?? AppContext.BaseDirectory;
        s_handle = DlOpen(FileName, RtldLazy | RtldNoLoad);
        if (s_handle == 0)
            s_handle = NativeLibrary.Load(Path.Combine(folder, FileName));
        NativeLibrary.SetDllImportResolver(assembly, (name, _, _) => name == FileName ? s_handle : 0);
        RuntimeAbi.Initialize();
        global::Orvane.Tessaro.Geometry.GeometryAbi.Initialize();
        WrapperFactory.AttachAll(RuntimeAbi.Factories);
    }
}
