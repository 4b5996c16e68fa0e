#pragma once

// The error notifications of failures: one notification per failure, through the window's notification
// layer (AppNotificationOverlay), with the text of getErrorMessage (core/api/error_utils.h), and the
// listeners that show the failures of a screen's providers by themselves.
//
//   widgets::showApiErrorNotification(*this, texts, error, {.prefix = texts.actionItemSaveFailed()});
//   widgets::warnAndShowApiError(*this, texts, error, "Failed to change password", "ChangePassword");
//   widgets::ApiErrorListen::listenForApiErrors(ref, conversationsProvider, *this);
//   widgets::ApiErrorListen::listenForStateErrors(ref, jobsProvider, *this,
//                                                 [](const JobsState& state) { return state.error; });
//
// What is shown for an error:
//   - nothing without an error and without a fallback message, nothing for an HTTP 401 (the session's own
//     handling answers those), nothing once the widget is being destroyed or no longer in a window;
//   - the fallback message when one is given;
//   - for the quiet refusals of paid work (not enough credits, paced or held credits, no pricing, no
//     balance), the prefix alone, or "unexpected" without one;
//   - else the error's message, after "<prefix>. " when a prefix is given ("Try again." in place of the
//     "unexpected" text there).

#include <gtkmm/widget.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/state/async_value.h"
#include "engine/state/provider_of.h"
#include "engine/state/ref.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::widgets {

struct ApiErrorNotificationOptions {
  // Shown in place of the error's own message.
  std::optional<std::string> fallbackMessage;
  // What failed, in the screen's words ("Couldn’t save the contact"); the error's message follows it.
  std::optional<std::string> prefix;
};

void showApiErrorNotification(const Gtk::Widget& context, const AppLocalizations& texts,
                              const std::exception_ptr& error,
                              const ApiErrorNotificationOptions& options = {});

// A failure the screen could not recover from: a warning line of `logger` with the failure's description
// (never the error's payload), then showApiErrorNotification.
void warnAndShowApiError(const Gtk::Widget& context, const AppLocalizations& texts,
                         const std::exception_ptr& error, std::string_view message, std::string_view logger,
                         const ApiErrorNotificationOptions& options = {});

// The error notification of a link that could not be opened: "Couldn’t open the link. Try again."
void showLinkFailureNotification(const Gtk::Widget& from, const AppLocalizations& texts);

// Shows the failures of a screen's providers, each distinct error object once. The listeners last as long as
// the widget that registered them; the texts are those of the screen's language when the error arrives.
class ApiErrorListen {
 public:
  // A new error value whose error object differs from the previous value's (none when it had none).
  template <typename T>
  static void listenForApiErrors(engine::Ref& ref, const engine::ProviderOf<engine::AsyncValue<T>>& provider,
                                 Gtk::Widget& context) {
    engine::Ref reader = ref;
    bind(context, ref.listen(provider,
                             [reader, widget = &context](const std::optional<engine::AsyncValue<T>>& previous,
                                                         const engine::AsyncValue<T>& next) mutable {
                               const std::exception_ptr before = previous ? previous->error() : nullptr;
                               if (next.hasError() && next.error() != before)
                                 show(reader, *widget, next.error());
                             }));
  }

  // The selector's error of a new state, when present and different from that of the previous state (none
  // when there was none).
  template <typename S>
  static void listenForStateErrors(engine::Ref& ref, const engine::ProviderOf<S>& provider,
                                   Gtk::Widget& context,
                                   std::function<std::exception_ptr(const S&)> selectError) {
    engine::Ref reader = ref;
    bind(context, ref.listen(provider, [reader, widget = &context, selectError = std::move(selectError)](
                                           const std::optional<S>& previous, const S& next) mutable {
      const std::exception_ptr before = previous ? selectError(*previous) : nullptr;
      const std::exception_ptr now = selectError(next);
      if (now && now != before) show(reader, *widget, now);
    }));
  }

 private:
  static void bind(Gtk::Widget& context, engine::Subscription subscription);
  static void show(engine::Ref& ref, Gtk::Widget& context, const std::exception_ptr& error);
};

}  // namespace velmora::widgets
