// The application's entry point, loaded by the engine host. For now it only puts a placeholder root into the
// view so that the window appears at the first frame; the start-up sequence comes later.
