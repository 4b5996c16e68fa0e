#pragma once

// PrivateSoundServer: a PulseAudio server of the test's own (a child process on a socket in a fresh folder)
// with null sinks in place of sound cards, made the sound server of this process (PULSE_SERVER), so that the
// tests of call audio run on machines without a sound card and never touch the desktop's own server.
// Outputs come and go with plug() and unplug(), as a headset does; what the server plays where is read
// back with pactl. Construct it before anything in the process has talked to a sound server; the server ends
// with the object.

#include <glib.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora::testing {

class PrivateSoundServer {
 public:
  // Starts the server with one null sink per name, the first the default. available() is false (and
  // reason() says why) when the server cannot be started here; a test then skips. ready() is false (and
  // reason() says why) when it started but ended or did not answer, or refused a sink: a fault, which a test
  // asserts against rather than skipping.
  explicit PrivateSoundServer(const std::vector<std::string>& sinks);
  ~PrivateSoundServer();
  PrivateSoundServer(const PrivateSoundServer&) = delete;
  PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

  bool available() const { return pid_ != 0; }
  bool ready() const { return ready_; }
  const std::string& reason() const { return reason_; }

  // A new output named `sink`; unplug() removes an output, as pulling its plug does.
  bool plug(const std::string& sink);
  bool unplug(const std::string& sink);

  // The sink each playing stream of this process is on, by the stream's index: what the server plays where.
  std::vector<std::string> sinksOfPlayingStreams() const;

 private:
  std::optional<std::string> pactl(const std::vector<std::string>& arguments) const;
  // The server's wait status once it has ended (the process is then reaped), nothing while it runs or after
  // it was reaped.
  std::optional<int> exitStatus();
  // The end of what the server wrote, for a reason; empty when it wrote nothing.
  std::string saidTail() const;

  GPid pid_ = 0;
  bool reaped_ = false;
  bool ready_ = false;
  std::string folder_;
  std::string socket_;
  std::string reason_;
  std::string log_;
  std::map<std::string, std::string> modules_;  // sink name -> the server's module index
};

}  // namespace velmora::testing
