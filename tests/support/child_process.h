#pragma once

// ChildProcess: a test's program started as a child process (for tests that kill a client mid-operation and
// start it again). A GLib child watch reaps it and wakes the main loop when it ends; it is killed and reaped
// when this object goes.

#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "tests/support/run_until_done.h"

namespace velmora::testing {

class ChildProcess {
 public:
  // Runs `program` with `args`.
  ChildProcess(std::string program, std::vector<std::string> args) {
    args.insert(args.begin(), std::move(program));
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    GError* error = nullptr;
    EXPECT_TRUE(g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
                              &pid_, &error))
        << (error ? error->message : "");
    g_clear_error(&error);
    if (pid_ > 0) watch_ = g_child_watch_add(pid_, &ChildProcess::onEnded, this);
  }
  ~ChildProcess() {
    if (!watch_) return;
    g_source_remove(watch_);
    ::kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
    g_spawn_close_pid(pid_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool ended() const { return watch_ == 0; }
  // Kills the child and runs the main loop until it is reaped.
  void kill() {
    if (ended()) return;
    ::kill(pid_, SIGKILL);
    EXPECT_TRUE(runMainLoopUntil([this] { return ended(); }));
  }
  // The child died of SIGKILL: it crashed, and never read an answer.
  bool crashed() const { return ended() && WIFSIGNALED(status_) && WTERMSIG(status_) == SIGKILL; }
  // The signal that ended the child; 0 while it runs or when it exited.
  int endingSignal() const { return ended() && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }
  std::string exitText() const {
    if (!ended()) return "running";
    if (WIFEXITED(status_)) return "exit " + std::to_string(WEXITSTATUS(status_));
    if (WIFSIGNALED(status_)) return "signal " + std::to_string(WTERMSIG(status_));
    return "running";
  }

 private:
  static void onEnded(GPid pid, gint status, gpointer self) {
    auto* child = static_cast<ChildProcess*>(self);
    child->status_ = status;
    child->watch_ = 0;
    g_spawn_close_pid(pid);
  }

  GPid pid_ = 0;
  guint watch_ = 0;
  int status_ = 0;
};

}  // namespace velmora::testing
