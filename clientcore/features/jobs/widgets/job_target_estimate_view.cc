/*
 * Decides once, in the constructor, which of four forms to take: empty, a notice that no quote is
 * available, a button that asks for the estimate, or the quote preview with its note. The early
 * returns make these exclusive. Nothing is updated afterwards: pressing the button only reports to
 * the caller, which has to build a new view with requested set to get the preview.
 */
#include "clientcore/features/jobs/widgets/job_target_estimate_view.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/calls/call_quote.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/wall_clock_provider.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/call_quote_preview.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/column_start_button.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/features/jobs/state/job_quote_loader.h"

namespace velmora::jobs {

JobTargetEstimateView::JobTargetEstimateView(std::shared_ptr<const AppLocalizations> texts,
                                             engine::ProviderContainer& container,
                                             engine::RootNavigator& navigator,
                                             JobTargetEstimateOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 6) {
  const AppLocalizations& t = *texts;
  const engine::AsyncValue<SubscriptionsData> account = container.read(subscriptionsProvider);
  const SubscriptionsData* data = account.valueOrNull();
  // No account value yet and an account without a wallet end the same way, as a box with no
  // children. This comes before the target is built, so such accounts do not see the notice about
  // an unavailable quote either.
  if (!data || !data->billingWallet) return;
  // The optional lets the target be built inside the try and used after it. Past the catch it
  // always holds a value, because the failing path returns.
  std::optional<CallQuoteTarget> target;
  try {
    // A FormatError here, for ids or an index that the target does not accept, becomes a line of
    // text instead of leaving the constructor and taking the page's build with it. Other
    // exceptions pass through.
    target = CallQuoteTarget::jobCall(options.quoteIndex, options.jobId, options.targetId);
  } catch (const FormatError&) {
    auto* unavailable = Gtk::make_managed<Gtk::Label>(t.prepaidQuoteUnavailable());
    unavailable->set_xalign(0);
    unavailable->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
    pack_start(*unavailable, Gtk::PACK_SHRINK);
    return;
  }
  if (!options.requested) {
    auto* ask = Gtk::make_managed<Gtk::Button>();
    ask->get_style_context()->add_class(std::string(theme::css::kTextButton));
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    content->pack_start(*widgets::makeGlyph(widgets::Glyph::calculator, 16), Gtk::PACK_SHRINK);
    content->pack_start(*Gtk::make_managed<Gtk::Label>(t.prepaidQuoteJobCheck()), Gtk::PACK_SHRINK);
    ask->add(*content);
    // enabled matters only in this form; once requested is set, the preview is built whatever
    // enabled says.
    ask->set_sensitive(options.enabled);
    widgets::setAccessibleName(*ask, t.prepaidQuoteJobCheck());
    widgets::setAutomationId(*ask, "jobs.estimate." + options.targetId);
    // A copy, because options is gone by the time the button is pressed. An empty callback makes
    // the press do nothing.
    std::function<void()> request = options.onRequest;
    ask->signal_clicked().connect([request] {
      if (request) request();
    });
    pack_start(*Gtk::make_managed<widgets::ColumnStartButton>(*ask), Gtk::PACK_SHRINK);
    return;
  }
  // The loader, the clock and the wallet revision are read from the container at this moment and
  // handed over, so the preview works with the wallet as it was when this view was built.
  auto* preview = Gtk::make_managed<widgets::CallQuotePreview>(
      engine::Ref(container), texts, navigator,
      CallQuotePreviewConfig{.target = target,
                             .compact = false,
                             .loadQuote = container.read(jobQuoteLoaderProvider),
                             .now = container.read(wallClockProvider),
                             .walletRevision = data->billingWallet->revision()});
  widgets::setAutomationId(*preview, "jobs.estimate.quote." + options.targetId);
  pack_start(*preview, Gtk::PACK_SHRINK);
  auto* note = Gtk::make_managed<Gtk::Label>(t.prepaidQuoteJobNote());
  note->set_xalign(0);
  note->set_line_wrap(true);
  note->get_style_context()->add_class(std::string(theme::css::kTextTertiary));
  pack_start(*note, Gtk::PACK_SHRINK);
}

}  // namespace velmora::jobs
