// A folder whose module has no code yet still builds a library.
