/*
 * Models a window as a set of flags. Each operation first goes through record(), which logs it and
 * may throw, so a refused call is listed but leaves the flags alone. Events are emitted after the
 * flag they report has changed, and only on a real change: a second minimize() is recorded but
 * silent.
 */
#include "tests/support/platform_fakes/fake_window_manager.h"

namespace velmora::testing {

using engine::platform::WindowEvent;

void FakeWindowManager::record(std::string call) {
  calls_.push_back(std::move(call));
  if (failure_) throw engine::platform::WindowManagerError(*failure_);
  // The string was moved into calls_, so it is read back from there. destroy() stays allowed on a
  // destroyed window and can be repeated.
  if (destroyed_ && calls_.back() != "destroy") {
    throw engine::platform::WindowManagerError("The window has been destroyed");
  }
}

engine::Task<void> FakeWindowManager::ensureInitialized() {
  record("ensureInitialized");
  co_return;
}

engine::Task<void> FakeWindowManager::waitUntilReadyToShow() {
  record("waitUntilReadyToShow");
  co_return;
}

void FakeWindowManager::show() {
  record("show");
  visible_ = true;
}

void FakeWindowManager::hide() {
  record("hide");
  visible_ = false;
  if (focused_) {
    focused_ = false;
    events_.emit(WindowEvent::blur);
  }
}

void FakeWindowManager::focus() {
  record("focus");
  // restore() records itself too, so focusing a minimized window logs "focus" then "restore", and
  // emits the restore event before the focus event.
  if (minimized_) restore();
  visible_ = true;
  if (!focused_) {
    focused_ = true;
    events_.emit(WindowEvent::focus);
  }
}

void FakeWindowManager::setPreventClose(bool prevent) {
  record(prevent ? "setPreventClose(true)" : "setPreventClose(false)");
  preventClose_ = prevent;
}

void FakeWindowManager::close() {
  record("close");
  // With prevent-close on, the window stays as it is and only the request is announced; destroy()
  // does not look at this flag and ends the window regardless.
  if (preventClose_) {
    closeRequested_.emit();
    return;
  }
  visible_ = false;
  // Cleared directly, so unlike hide() no blur event is sent.
  focused_ = false;
  destroyed_ = true;
}

void FakeWindowManager::destroy() {
  record("destroy");
  visible_ = false;
  focused_ = false;
  destroyed_ = true;
}

void FakeWindowManager::setSize(engine::platform::WindowSize size) {
  record("setSize");
  size_ = size;
}

void FakeWindowManager::setPosition(engine::platform::WindowPosition position) {
  record("setPosition");
  position_ = position;
}

void FakeWindowManager::minimize() {
  record("minimize");
  if (minimized_) return;
  minimized_ = true;
  events_.emit(WindowEvent::minimize);
}

void FakeWindowManager::restore() {
  record("restore");
  // Set before the minimized check: restoring a hidden window that was not minimized shows it,
  // without an event.
  visible_ = true;
  if (!minimized_) return;
  minimized_ = false;
  events_.emit(WindowEvent::restore);
}

void FakeWindowManager::maximize() {
  record("maximize");
  if (maximized_) return;
  maximized_ = true;
  events_.emit(WindowEvent::maximize);
}

void FakeWindowManager::unmaximize() {
  record("unmaximize");
  if (!maximized_) return;
  maximized_ = false;
  events_.emit(WindowEvent::unmaximize);
}

void FakeWindowManager::startDragging() { record("startDragging"); }

void FakeWindowManager::setSystemTitleBarVisible(bool visible) {
  record(visible ? "setSystemTitleBarVisible(true)" : "setSystemTitleBarVisible(false)");
  systemTitleBarVisible_ = visible;
}

}  // namespace velmora::testing
