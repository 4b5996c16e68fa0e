#pragma once

// FakeWindowManager: a WindowManager without a window, for tests. It keeps the state that the calls set,
// records every call, and plays the window's close button with pressCloseButton().

#include <optional>
#include <string>
#include <vector>

#include "engine/platform/window_manager.h"

namespace velmora::testing {

class FakeWindowManager : public engine::platform::WindowManager {
 public:
  engine::Task<void> ensureInitialized() override;
  engine::Task<void> waitUntilReadyToShow() override;
  void show() override;
  void hide() override;
  void focus() override;
  bool isVisible() const override { return visible_; }
  bool isFocused() const override { return focused_; }
  void setPreventClose(bool prevent) override;
  bool isPreventClose() const override { return preventClose_; }
  void close() override;
  void destroy() override;
  engine::Broadcast<void>& closeRequested() override { return closeRequested_; }
  void setSize(engine::platform::WindowSize size) override;
  engine::platform::WindowSize size() const override { return size_; }
  void setPosition(engine::platform::WindowPosition position) override;
  engine::platform::WindowPosition position() const override { return position_; }
  void minimize() override;
  bool isMinimized() const override { return minimized_; }
  void restore() override;
  void maximize() override;
  void unmaximize() override;
  bool isMaximized() const override { return maximized_; }
  void startDragging() override;
  void setSystemTitleBarVisible(bool visible) override;
  bool isSystemTitleBarVisible() const override { return systemTitleBarVisible_; }
  engine::Broadcast<engine::platform::WindowEvent>& events() override { return events_; }

  // The user pressed the window's close button: with prevent-close on the close is announced, otherwise the
  // window closes.
  void pressCloseButton() { close(); }
  // Makes every later call throw WindowManagerError (no window); nullopt ends that.
  void failWith(std::optional<std::string> message) { failure_ = std::move(message); }

  bool destroyed() const { return destroyed_; }
  // Every call in order, by its member name ("show", "setPreventClose(true)", ...).
  const std::vector<std::string>& calls() const { return calls_; }

 private:
  void record(std::string call);

  bool visible_ = false;
  bool focused_ = false;
  bool preventClose_ = false;
  bool minimized_ = false;
  bool maximized_ = false;
  bool destroyed_ = false;
  // As the launcher makes the window: with the toolkit's title bar hidden.
  bool systemTitleBarVisible_ = false;
  engine::platform::WindowSize size_{1280, 720};
  engine::platform::WindowPosition position_{0, 0};
  std::vector<std::string> calls_;
  std::optional<std::string> failure_;
  engine::Broadcast<void> closeRequested_;
  engine::Broadcast<engine::platform::WindowEvent> events_;
};

}  // namespace velmora::testing
