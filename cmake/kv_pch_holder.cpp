// Compiles the precompiled header of one kind of library (see KvTargets.cmake);
// the libraries of that kind reuse it.
