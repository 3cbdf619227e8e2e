// The one source of a shared precompiled header's object library (cmake/HfModules.cmake).
