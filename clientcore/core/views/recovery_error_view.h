#pragma once

// How a failed load looks. RecoveryErrorView is the inline failure block: an optional title, the public
// text of the error (getPublicErrorMessage, never the service's own words), and a "Retry" text button; it is
// a live region, so assistive technology announces it when it appears. RecoverableContent shows its child,
// or the block in its place when there is an error, or (keepContent) the block above the child, so listed
// data stays in view under a later failure. recoverableWhen does the same for a provider's AsyncValue:
//
//   content_.set(recoverableWhen(value, {.data = [](const Profile& p) { return profileView(p); },
//                                        .loading = [] { return Gtk::make_managed<ListRowSkeleton>(5); },
//                                        .retry = [this] { ref_.invalidate(profileProvider); }},
//                                texts));
//
// A value with an error shows the block (also while it loads again after the failure), above the previous
// data when it still has some, else as the status page in its place; a first load shows the loading view; a
// reload that keeps the previous data shows the data.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/widgets/insets.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/state/async_value.h"

namespace velmora::widgets {

struct RecoveryErrorOptions {
  std::optional<std::string> errorTitle;
  // The text for errors the public rule has no message for; "Couldn’t complete that. Try again." without.
  std::optional<std::string> fallbackMessage;
  Insets padding = {};
  // The status page's form, for a failure that stands in place of the content: a warning icon above the
  // texts, all centred (EmptyState's look); else the inline block at the top-start corner.
  bool page = false;
};

class RecoveryErrorView : public Gtk::Box {
 public:
  RecoveryErrorView(std::exception_ptr error, std::function<void()> retry, const AppLocalizations& texts,
                    RecoveryErrorOptions options = {});

  // Null without a title.
  Gtk::Label* title() const { return title_; }
  Gtk::Label& message() { return message_; }
  Gtk::Button& retryButton() { return retry_; }

 private:
  Gtk::Label* title_ = nullptr;
  Gtk::Label message_;
  Gtk::Button retry_;
};

class RecoverableContent : public Gtk::Box {
 public:
  RecoverableContent(Gtk::Widget& child, std::function<void()> retry,
                     std::shared_ptr<const AppLocalizations> texts,
                     std::optional<std::string> errorTitle = std::nullopt, bool keepContent = false);

  // Shows the child, the failure block instead of it, or (keepContent) the block above it.
  void setError(std::exception_ptr error);
  void setKeepContent(bool keepContent);
  // The block on screen, or null.
  RecoveryErrorView* errorView() const { return errorView_; }
  Gtk::Widget& child() { return child_; }

 private:
  void update();

  Gtk::Widget& child_;
  std::function<void()> retry_;
  std::shared_ptr<const AppLocalizations> texts_;
  std::optional<std::string> errorTitle_;
  bool keepContent_;
  std::exception_ptr error_;
  RecoveryErrorView* errorView_ = nullptr;
};

template <typename T>
struct RecoverableBuilders {
  std::function<Gtk::Widget*(const T& value)> data;
  std::function<Gtk::Widget*()> loading;
  std::function<void()> retry;
  std::optional<std::string> errorTitle;
};

// A column of the failure block above `below` (which fills the rest of the height).
Gtk::Widget* recoveryAbove(Gtk::Widget* view, Gtk::Widget* below);

// Makes the failure block, as a status page, what a screen shows when a callback that draws it from a
// provider throws (engine::setWatchFailureView): the public text of the failure and a Retry that loads again,
// never a screen left half drawn or on its skeleton.
void showWatchFailuresAsRecovery();

// The view for `value`, newly built (managed).
template <typename T>
Gtk::Widget* recoverableWhen(const engine::AsyncValue<T>& value, const RecoverableBuilders<T>& builders,
                             const AppLocalizations& texts) {
  if (value.hasError()) {
    auto* view = Gtk::make_managed<RecoveryErrorView>(
        value.error(), builders.retry, texts,
        RecoveryErrorOptions{
            .errorTitle = builders.errorTitle, .padding = Insets::all(16), .page = !value.valueOrNull()});
    const T* previous = value.valueOrNull();
    return recoveryAbove(view, previous ? builders.data(*previous) : nullptr);
  }
  if (const T* data = value.valueOrNull()) return builders.data(*data);
  return builders.loading();
}

}  // namespace velmora::widgets
