#pragma once

// CallQuotePreview: what a call is expected to cost before the user starts it, under the keypad (compact: one
// line) and on the job screens (three lines). It shows the quote's heading, how long the user's credits let
// the call last (or that it is free, or that credits are short), the least credits it needs and a note when
// the call will not be recorded; a press opens the details sheet with the cost breakdown. While the quote
// loads, fails or expires it says so in the same place: it keeps at least reservedHeight() and, once it has
// laid out something taller, that height, so the screen around it never jumps.
//
// The screen that places it gives the root navigator the details sheet goes on (its router's), the target,
// the loader (ApiClient::getCallQuote), the clock and the wallet revision; the state
// (CallQuotePreviewController) lives inside and goes with the view. It reads the signed-in flag and the
// application lifecycle from the provider container.
//
//   auto* preview = Gtk::make_managed<CallQuotePreview>(ref, texts, router.rootNavigator(),
//       CallQuotePreviewConfig{.target = target, .compact = true, .loadQuote = quoteOf(api),
//                              .now = systemWallClock, .walletRevision = wallet.revision()});
//   preview->configure(next);                     // asks again for another target or wallet revision

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <memory>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/views/state/call_quote_preview_controller.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"
#include "engine/router/root_navigator.h"
#include "engine/state/ref.h"

namespace velmora::widgets {

// The details sheet of a quote, as a press on the preview opens it: the cost breakdown (unless the call is
// free for the user), the estimate's notes and the note about recording.
engine::Task<void> showCallQuoteDetails(const ModalContext& context, CallQuote quote);

class CallQuotePreview : public Gtk::Box {
 public:
  // The navigator outlives the preview.
  CallQuotePreview(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts,
                   engine::RootNavigator& navigator, CallQuotePreviewConfig config);

  void configure(CallQuotePreviewConfig config);

  // The height the preview keeps before it has laid anything out, from the theme's small label and body
  // text at `context`'s text scale. A screen that shows something else in its place keeps the same.
  static double reservedHeight(const Gtk::Widget& context, bool compact);
  // The height the preview keeps now: the reserved one or the tallest content so far.
  double heldHeight() const;

  CallQuotePreviewController& state() { return *state_; }
  // The quote block (one button for assistive technology), else null.
  TapTarget* quoteBlock() const { return block_; }
  // The refresh or retry button, else null.
  Gtk::Button* actionButton() const { return action_; }

  // The loader that asks the API client of the container.
  static CallQuoteLoader loaderOf(std::shared_ptr<ApiClient> api);

 private:
  void render();
  Gtk::Widget* noQuote(const std::string& message, const std::string* button);
  Gtk::Widget* quoteView(const CallQuote& quote);
  void keepHeight(int height);
  engine::Task<void> showDetails(CallQuote quote);

  engine::Ref ref_;
  std::shared_ptr<const AppLocalizations> texts_;
  engine::RootNavigator& navigator_;
  bool compact_;
  double largest_ = 0;
  Gtk::Widget* content_ = nullptr;
  TapTarget* block_ = nullptr;
  Gtk::Button* action_ = nullptr;
  std::unique_ptr<CallQuotePreviewController> state_;
  engine::AliveToken alive_;
};

}  // namespace velmora::widgets
