/*
 * Turns a failure into at most one notification text and shows it over the widget that caused it.
 * The exception is first reduced to the few HTTP facts that matter, then the text is chosen from
 * those and the caller's options, and only then is the widget checked for still being on screen.
 * The provider listeners end in the same path, with the default options and with texts read when
 * the error arrives.
 */
#include "clientcore/core/views/api_error_notifications.h"

#include <array>
#include <string_view>

#include "clientcore/core/api/error_utils.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/widgets/notification_host.h"
#include "engine/async/errors.h"
#include "engine/http/http_error.h"

namespace velmora::widgets {
namespace {

using engine::http::HttpError;

// Refusals of paid work for which the notification shows only what failed (the screen's prefix), never the
// refusal's own message.
constexpr std::array<std::string_view, 4> kQuietPrepaidCodes{"insufficient_credits", "credits_paced",
                                                             "pricing_unavailable", "billing_unavailable"};

// A missing member and one that is not a string both give the empty text, so an unexpected body
// cannot raise a JSON type error here.
std::string textMember(const nlohmann::json& body, const char* name) {
  const auto found = body.find(name);
  return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// What the notification needs to know of an HTTP error.
struct HttpTraits {
  bool unauthorized = false;
  bool quietPrepaidRefusal = false;
};

// An exception_ptr can only be examined by rethrowing it. Errors other than HttpError end in the
// catch-all and leave both traits false, so they are shown with their ordinary message.
HttpTraits httpTraitsOf(const std::exception_ptr& error) {
  HttpTraits traits;
  if (!error) return traits;
  try {
    std::rethrow_exception(error);
  } catch (const HttpError& http) {
    traits.unauthorized = http.statusCode() == 401;
    if (http.response() && http.response()->isJson() && http.response()->json().is_object()) {
      const nlohmann::json& body = http.response()->json();
      const std::string code = textMember(body, "code");
      for (std::string_view quiet : kQuietPrepaidCodes) {
        if (code == quiet) traits.quietPrepaidRefusal = true;
      }
      // This code is quiet only together with its reason: "funds_reserved" with another reason, or
      // with none, keeps its own message.
      if (code == "funds_reserved" && textMember(body, "reason") == "credits_held") {
        traits.quietPrepaidRefusal = true;
      }
    }
  } catch (...) {
  }
  return traits;
}

// A widget that can still show something: not being destroyed, and inside a window.
bool mounted(const Gtk::Widget& widget) {
  GtkWidget* native = const_cast<GtkWidget*>(widget.gobj());
  if (gtk_widget_in_destruction(native)) return false;
  // For a widget outside any window, gtk_widget_get_toplevel returns the topmost ancestor or the
  // widget itself, so the result has to be tested for being a real toplevel.
  return gtk_widget_is_toplevel(gtk_widget_get_toplevel(native));
}

// The order of the tests decides the text. A 401 silences even a fallback message, a fallback wins
// over the quiet refusals, and a fallback alone is enough to show something when there is no
// error.
std::optional<std::string> notificationText(const AppLocalizations& texts, const std::exception_ptr& error,
                                            const ApiErrorNotificationOptions& options) {
  if (!error && !options.fallbackMessage) return std::nullopt;
  const HttpTraits http = httpTraitsOf(error);
  if (http.unauthorized) return std::nullopt;
  if (options.fallbackMessage) return *options.fallbackMessage;
  if (http.quietPrepaidRefusal) return options.prefix ? *options.prefix : texts.coreErrorUnexpected();
  const std::string detail = getErrorMessage(error, texts);
  if (!options.prefix) return detail;
  // The "unexpected" case is recognised by comparing texts, which works because getErrorMessage is
  // given the same `texts` and so answers in the same language.
  return texts.coreErrorUtilsErrorWithPrefix(
      *options.prefix, detail == texts.coreErrorUnexpected() ? texts.commonTryAgainSentence() : detail);
}

}  // namespace

void showApiErrorNotification(const Gtk::Widget& context, const AppLocalizations& texts,
                              const std::exception_ptr& error, const ApiErrorNotificationOptions& options) {
  const std::optional<std::string> text = notificationText(texts, error, options);
  if (!text || !mounted(context)) return;
  AppNotificationOverlay::show(context, *text, true);
}

void warnAndShowApiError(const Gtk::Widget& context, const AppLocalizations& texts,
                         const std::exception_ptr& error, std::string_view message, std::string_view logger,
                         const ApiErrorNotificationOptions& options) {
  // The warning is written before anything is decided about the notification, so a 401 or a widget
  // that has left its window still leaves a line in the log.
  devWarn(message, logger, nullptr, engine::describeException(error));
  showApiErrorNotification(context, texts, error, options);
}

void showLinkFailureNotification(const Gtk::Widget& from, const AppLocalizations& texts) {
  AppNotificationOverlay::show(from, texts.uiErrorOpenLink(), true);
}

void ApiErrorListen::bind(Gtk::Widget& context, engine::Subscription subscription) {
  engine::detail::bindToWidget(context.gobj(), std::move(subscription));
}

void ApiErrorListen::show(engine::Ref& ref, Gtk::Widget& context, const std::exception_ptr& error) {
  // The shared pointer keeps the texts alive during the call, which takes them by reference.
  const std::shared_ptr<const AppLocalizations> texts = ref.read(i18n::screenLocalizationsProvider);
  showApiErrorNotification(context, *texts, error);
}

}  // namespace velmora::widgets
