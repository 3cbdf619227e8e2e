// bundler.dll: the transmittal module. Its classes and functions come from
// bundler_core, linked whole; the module's entry points join them here.
