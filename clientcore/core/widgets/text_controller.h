#pragma once

// TextController: the text of a form field, held by whoever needs it beyond the field (the screen that reads
// it on submit, that fills it in, or that clears it). A field binds to a controller: typing sets the
// controller's text, and setting the controller's text changes the field. Listeners hear every change.
//
// Shared (std::shared_ptr) between the screen and the fields bound to it; plain value semantics otherwise.

#include <string>

#include "engine/async/broadcast.h"

namespace velmora::widgets {

class TextController {
 public:
  explicit TextController(std::string text = {}) : text_(std::move(text)) {}
  TextController(const TextController&) = delete;
  TextController& operator=(const TextController&) = delete;

  const std::string& text() const { return text_; }
  // Tells the listeners when the text differs from the one held.
  void setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    changes_.emit(text_);
  }
  void clear() { setText({}); }

  engine::Broadcast<std::string>& changes() { return changes_; }

 private:
  std::string text_;
  engine::Broadcast<std::string> changes_;
};

}  // namespace velmora::widgets
