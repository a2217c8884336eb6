// Load and unload handling of the library (filled in with the recognition context).
