/*
 * Shows what a call will cost in a space whose height is held steady, and opens the breakdown in a
 * bottom sheet when the quote is tapped. CallQuotePreviewController keeps the state and calls
 * render(), which discards the content and builds the view for the current display(). Laid-out
 * content reports its height back through keepHeight(), and the next render requests at least that
 * much, so the surroundings do not jump between states. The pointers to the content, the tappable
 * block and the action button are valid only until the next render.
 */
#include "clientcore/core/views/call_quote_preview.h"

#include <atk/atk.h>
#include <gtk/gtk.h>

#include <cmath>

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/i18n/number_format_helpers.h"
#include "clientcore/core/models/calls/recording_unavailable_notice.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/state/call_quote_texts.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_capsule_tabs.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/glyph.h"
#include "engine/async/idle.h"
#include "engine/async/spawn.h"

namespace velmora::widgets {
namespace {

using theme::TextRole;
namespace css = theme::css;

// The values are given by position, so their order has to match the fields of TextMetrics.
TextMetrics metricsOf(TextRole role) {
  const theme::TextStyle& style = theme::textStyle(role);
  return {style.size, style.height};
}

// Both helpers return managed boxes, which belong to the container they are packed into.
Gtk::Box* column(int spacing = 0) { return Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, spacing); }
Gtk::Box* row(int spacing = 0) { return Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, spacing); }

Gtk::Image* infoGlyph() {
  Gtk::Image* glyph = makeGlyph(Glyph::info, 16);
  theme::setCssClass(*glyph, css::kTextSecondary);
  glyph->set_valign(Gtk::ALIGN_CENTER);
  // The glyph is only a visual cue; quoteView() gives the block around it a spoken name and a
  // description.
  hideFromAssistiveTechnology(*glyph);
  return glyph;
}

Gtk::Label* summaryLabel(const AppLocalizations& texts, const CallQuote& quote) {
  return makeDomainLabel(callQuoteSummary(texts, quote), TextRole::bodySmall,
                         quote.insufficient() ? css::kDangerText : css::kTextPrimary,
                         {.centred = true, .tabular = true});
}

Gtk::Label* smallNote(const std::string& text, std::string_view color = css::kTextSecondary) {
  return makeDomainLabel(text, TextRole::bodySmall, color);
}

// The details sheet's content: the breakdown (unless the call is free), the notes.
Gtk::Widget* detailsOf(const AppLocalizations& texts, const CallQuote& quote) {
  auto* content = column(8);
  content->set_hexpand(true);
  content->set_margin_start(24);
  content->set_margin_end(24);
  content->set_margin_bottom(24);
  // A free call has no breakdown or minimum: its sheet holds the general note, the recording
  // message if there is one, and the free note. Other calls get the breakdown first and no free
  // note.
  if (!quote.isFreeParticipant()) {
    auto* breakdown = column(8);
    Gtk::Label* heading =
        makeDomainLabel(texts.prepaidQuoteBreakdown(), TextRole::titleSmall, css::kTextPrimary);
    markHeading(*heading);
    breakdown->pack_start(*heading, Gtk::PACK_SHRINK);
    const i18n::FormatScope scope = formatScopeOf(texts);
    for (const CallQuoteBreakdownRow& entry : callQuoteBreakdown(texts, quote)) {
      auto* line = row(12);
      Gtk::Label* label = makeDomainLabel(entry.label, TextRole::bodyMedium, css::kTextPrimary);
      line->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
      Gtk::Label* credits =
          makeDomainLabel(texts.prepaidQuoteCredits(i18n::formatCount(scope, entry.credits)),
                          TextRole::bodyMedium, css::kTextPrimary, {.tabular = true});
      credits->set_xalign(1);
      // The label takes the spare width and the amount sits at the end of the row; with tabular
      // digits the amounts line up from row to row.
      line->pack_end(*credits, Gtk::PACK_SHRINK);
      breakdown->pack_start(*line, Gtk::PACK_SHRINK);
    }
    breakdown->pack_start(*smallNote(texts.prepaidQuoteMinimum(quote.minimumRequiredCredits())),
                          Gtk::PACK_SHRINK);
    content->pack_start(*breakdown, Gtk::PACK_SHRINK);
  }
  content->pack_start(*smallNote(texts.prepaidQuoteNote()), Gtk::PACK_SHRINK);
  if (quote.recordingUnavailable()) {
    content->pack_start(*smallNote(recordingUnavailableMessage(texts, *quote.recordingUnavailable())),
                        Gtk::PACK_SHRINK);
  }
  if (quote.isFreeParticipant())
    content->pack_start(*smallNote(texts.prepaidQuoteFreeNote()), Gtk::PACK_SHRINK);
  content->show_all();
  return content;
}

}  // namespace

CallQuoteLoader CallQuotePreview::loaderOf(std::shared_ptr<ApiClient> api) {
  // The loader holds its own share of the client, so the client lives at least as long as any copy
  // of the loader.
  return [api](CallQuoteTarget target, engine::CancelToken cancel) {
    return api->getCallQuote(std::move(target), std::move(cancel));
  };
}

double CallQuotePreview::reservedHeight(const Gtk::Widget& context, bool compact) {
  // Worked out from text styles and the text scale at `context`, not from laid-out content, so the
  // reserve does not depend on which state is showing and grows with larger text.
  return callQuoteReservedHeight(metricsOf(TextRole::labelSmall), metricsOf(TextRole::bodySmall),
                                 textScaleOf(context), compact);
}

CallQuotePreview::CallQuotePreview(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts,
                                   engine::RootNavigator& navigator, CallQuotePreviewConfig config)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      ref_(ref),
      texts_(std::move(texts)),
      navigator_(navigator),
      compact_(config.compact) {
  // render() reads state_, which is still null while the controller is being constructed, so the
  // first drawing is the explicit call below. The compact flag was copied in the initializer list
  // because config is moved away here.
  state_ =
      std::make_unique<CallQuotePreviewController>(std::move(config), ref_.read(sessionPresenceProvider),
                                                   ref_.read(appLifecycleProvider), [this] { render(); });
  render();
}

void CallQuotePreview::configure(CallQuotePreviewConfig config) {
  const bool compact = config.compact;
  const bool relayout = compact != compact_;
  // compact_ is set before the controller is configured, since a render() called from there
  // already reads it. The render below covers a change of layout alone, which the controller need
  // not report; a second render in one call only builds the same view again.
  compact_ = compact;
  state_->configure(std::move(config));
  if (relayout) render();
}

double CallQuotePreview::heldHeight() const { return std::max(reservedHeight(*this, compact_), largest_); }

// The height reporter: the content's laid-out height, kept when it is the tallest so far. The preview's own
// height request follows at the next change of content, so nothing is resized while it is being laid out.
void CallQuotePreview::keepHeight(int height) { largest_ = std::max(largest_, static_cast<double>(height)); }

void CallQuotePreview::render() {
  if (content_) remove(*content_);
  // block_ and action_ point inside the removed content, so all three are cleared together. States
  // that have no such widget then leave them null.
  content_ = nullptr;
  block_ = nullptr;
  action_ = nullptr;
  const AppLocalizations& t = *texts_;
  switch (state_->display()) {
    // Nothing is built, yet the height request below still applies, so the empty preview keeps its
    // space.
    case CallQuotePreviewDisplay::empty:
      break;
    case CallQuotePreviewDisplay::loading:
      content_ = makeProgressRing(14);
      break;
    case CallQuotePreviewDisplay::checkDetails:
      content_ = noQuote(t.prepaidQuoteCheckDetails(), nullptr);
      break;
    case CallQuotePreviewDisplay::expired:
      content_ = noQuote(t.prepaidQuoteExpired(), &t.prepaidQuoteRefresh());
      break;
    case CallQuotePreviewDisplay::unavailable:
      content_ = noQuote(t.prepaidQuoteUnavailable(), &t.commonRetry());
      break;
    case CallQuotePreviewDisplay::quote:
      // Relies on the controller having a quote whenever it reports this display.
      content_ = quoteView(*state_->quote());
      break;
  }
  // Rounded up because GTK takes whole pixels, and cutting the fraction off could make the space
  // smaller than the text needs.
  set_size_request(-1, static_cast<int>(std::ceil(heldHeight())));
  if (content_) {
    // Centring gives the content its own height instead of the full held one. Stretched content
    // would report the preview's height back to keepHeight() rather than its own.
    content_->set_valign(Gtk::ALIGN_CENTER);
    const CallQuotePreviewDisplay shown = state_->display();
    // The progress ring is left out of the measuring, so the tallest height comes from text
    // content only.
    if (shown != CallQuotePreviewDisplay::loading) {
      content_->signal_size_allocate().connect(
          [this](Gtk::Allocation& allocation) { keepHeight(allocation.get_height()); });
    }
    pack_start(*content_, Gtk::PACK_EXPAND_WIDGET);
    content_->show_all();
  }
}

// Builds a message with an optional button. `button` is a pointer so that null can mean no action,
// as for details that need checking; its text is used only during this call.
Gtk::Widget* CallQuotePreview::noQuote(const std::string& message, const std::string* button) {
  auto* box = compact_ ? row(4) : column(0);
  box->set_halign(Gtk::ALIGN_CENTER);
  Gtk::Label* text = makeDomainLabel(message, TextRole::bodySmall, css::kTextSecondary, {.centred = true});
  text->set_valign(Gtk::ALIGN_CENTER);
  box->pack_start(*text, Gtk::PACK_SHRINK);
  if (button) {
    action_ = Gtk::make_managed<Gtk::Button>(*button);
    theme::setCssClass(*action_, css::kTextButton);
    setAccessibleName(*action_, *button);
    action_->set_halign(Gtk::ALIGN_CENTER);
    action_->set_valign(Gtk::ALIGN_CENTER);
    if (compact_) {
      theme::setCssClass(*action_, css::kInlineTextButton);
      // The compact button is as high as the held space, rounded the same way as in render(), so
      // it fills the strip without making it taller.
      action_->set_size_request(48, static_cast<int>(std::ceil(heldHeight())));
    }
    // The press rebuilds the content and with it this button: the retry runs once the press is over.
    action_->signal_clicked().connect([this] {
      engine::runWhenIdle([this, alive = alive_.weak()] {
        // By the time the idle callback runs the preview may be gone, so the token is tested
        // before state_ is touched.
        if (alive.alive()) state_->retry();
      });
    });
    box->pack_start(*action_, Gtk::PACK_SHRINK);
  }
  return box;
}

Gtk::Widget* CallQuotePreview::quoteView(const CallQuote& quote) {
  const AppLocalizations& t = *texts_;
  const std::string title = callQuoteTitle(t, quote);
  const std::string summary = callQuoteSummary(t, quote);
  // `spoken` grows along with the visible labels and becomes the accessible name, so text added to
  // the view has to be added here too. A full layout with a recording note reads as title,
  // summary, minimum and note, parted by full stops.
  std::string spoken = title + ". " + summary;
  auto* body = column(2);
  body->set_halign(Gtk::ALIGN_CENTER);
  Gtk::Label* titleLabel =
      makeDomainLabel(title, TextRole::labelSmall, css::kTextSecondary, {.centred = true});
  // Compact puts title, summary and glyph on one line and leaves the minimum out of both view and
  // spoken text; for calls that are not free it is still in the details sheet.
  if (compact_) {
    auto* line = row(0);
    line->set_halign(Gtk::ALIGN_CENTER);
    line->pack_start(*titleLabel, Gtk::PACK_SHRINK);
    Gtk::Label* summaryText = summaryLabel(t, quote);
    summaryText->set_margin_start(8);
    line->pack_start(*summaryText, Gtk::PACK_SHRINK);
    Gtk::Image* glyph = infoGlyph();
    glyph->set_margin_start(4);
    line->pack_start(*glyph, Gtk::PACK_SHRINK);
    body->pack_start(*line, Gtk::PACK_SHRINK);
  } else {
    auto* heading = row(4);
    heading->set_halign(Gtk::ALIGN_CENTER);
    heading->pack_start(*titleLabel, Gtk::PACK_SHRINK);
    heading->pack_start(*infoGlyph(), Gtk::PACK_SHRINK);
    body->pack_start(*heading, Gtk::PACK_SHRINK);
    body->pack_start(*summaryLabel(t, quote), Gtk::PACK_SHRINK);
    if (!quote.isFreeParticipant()) {
      const std::string minimum = t.prepaidQuoteMinimum(quote.minimumRequiredCredits());
      body->pack_start(
          *makeDomainLabel(minimum, TextRole::labelSmall, css::kTextSecondary, {.centred = true}),
          Gtk::PACK_SHRINK);
      spoken += ". " + minimum;
    }
  }
  if (quote.recordingUnavailable()) {
    const std::string note = recordingUnavailableMessage(t, *quote.recordingUnavailable());
    body->pack_start(*makeDomainLabel(note, TextRole::labelSmall, css::kDangerText, {.centred = true}),
                     Gtk::PACK_SHRINK);
    spoken += ". " + note;
  }
  block_ = Gtk::make_managed<TapTarget>();
  theme::setCssClass(*block_, css::kRoundedTapTarget);
  block_->set_size_request(48, -1);
  block_->set_halign(Gtk::ALIGN_CENTER);
  block_->add(*body);
  block_->setRole(TapTarget::Role::button);
  // Set only now, when the minimum and the recording note have been appended.
  setAccessibleName(*block_, spoken);
  atk_object_set_description(gtk_widget_get_accessible(GTK_WIDGET(block_->gobj())),
                             t.prepaidQuoteDetails().c_str());
  // The lambda keeps a copy of the quote, because the reference belongs to the controller's state,
  // which may change. An open sheet therefore goes on showing the quote that was tapped.
  block_->setOnTap([this, quote] { engine::spawn(showDetails(quote), alive_, "call quote details"); });
  return block_;
}

// This coroutine keeps only a reference to `context`, so the caller must hold it until the task
// ends. The texts and the quote are copied into the builder, which can then run without the
// caller's objects.
engine::Task<void> showCallQuoteDetails(const ModalContext& context, CallQuote quote) {
  const std::shared_ptr<const AppLocalizations> texts = context.texts;
  BottomSheetOptions options;
  options.title = callQuoteTitle(*texts, quote);
  engine::Task<std::optional<bool>> sheet = showAppBottomSheet<bool>(
      context, [texts, quote](engine::DialogHandle) { return detailsOf(*texts, quote); }, std::move(options));
  // Waits until the sheet closes and drops its result, since the details offer no choice.
  co_await std::move(sheet);
}

engine::Task<void> CallQuotePreview::showDetails(CallQuote quote) {
  // Lives in this coroutine's frame until the awaited sheet is done, which meets the lifetime that
  // showCallQuoteDetails() needs for its reference.
  const ModalContext context{navigator_, texts_, *this};
  engine::Task<void> sheet = showCallQuoteDetails(context, std::move(quote));
  co_await std::move(sheet);
}

}  // namespace velmora::widgets
