// A library in the plug-in folder without the plug-in entry: the engine
// must free it again.
extern "C" int notAPluginEntry(int message) { return message; }
