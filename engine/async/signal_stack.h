#pragma once

// An alternate signal stack for the calling thread, so that a handler of SIGSEGV can still run when the
// thread's own stack ran out (a runaway recursion): the kernel cannot push a handler's frame onto a stack
// that has no room left, and without a stack of its own the process dies with no chance to leave a record.
// The setting is per thread, so each thread that runs our code calls this first: the BackgroundQueue
// workers at their start, and work handed to a thread of GLib's pools at the start of each job (a thread
// that has one already keeps it). The stack is freed when the thread ends.
//
//   engine::ensureSignalStack();   // first thing on a thread that runs our code
//
// Threads that libraries start for themselves (GStreamer's streaming threads, libsoup's resolver) have none;
// a handler that runs on one of them runs on that thread's own stack, as it would without this.

namespace velmora::engine {

void ensureSignalStack() noexcept;

}  // namespace velmora::engine
