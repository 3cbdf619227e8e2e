// A codec library without the entry getIndexerPlugin: it supports nothing.
extern "C" int codecWithoutEntry() { return 1; }
