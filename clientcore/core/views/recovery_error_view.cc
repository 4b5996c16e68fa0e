/*
 * Builds the failure block and decides where it stands next to the content it reports on. The
 * constructor turns the exception into text once and keeps neither the exception nor the texts.
 * RecoverableContent holds one child and at most one block: both setters store their value and go
 * through update(), which drops the old block and builds a new one from the stored state.
 * recoveryAbove() and showWatchFailuresAsRecovery() give the same block to callers that build
 * their view afresh.
 */
#include "clientcore/core/views/recovery_error_view.h"

#include "clientcore/core/api/error_utils.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/column_start_button.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/text_label.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::widgets {

RecoveryErrorView::RecoveryErrorView(std::exception_ptr error, std::function<void()> retry,
                                     const AppLocalizations& texts, RecoveryErrorOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      message_(getPublicErrorMessage(error, texts, options.fallbackMessage)),
      retry_() {
  set_halign(Gtk::ALIGN_START);
  set_valign(Gtk::ALIGN_START);
  applyInsets(*this, options.padding);
  if (options.page) {
    Gtk::Widget* icon = makeStatusIcon(Glyph::warningCircle);
    icon->set_margin_bottom(16);
    pack_start(*icon, Gtk::PACK_SHRINK);
  }
  if (options.errorTitle) {
    title_ = makeTextLabel(*options.errorTitle,
                           {.role = theme::TextRole::titleSmall, .colour = theme::css::kTextPrimary});
    title_->set_margin_bottom(4);
    pack_start(*title_, Gtk::PACK_SHRINK);
  }
  // The message takes the primary colour when no title stands above it, and steps back to the
  // secondary one under a title; title_ must therefore be settled first.
  applyTextLabelOptions(message_, {.role = theme::TextRole::bodyMedium,
                                   .colour = title_ ? theme::css::kTextSecondary : theme::css::kTextPrimary});
  pack_start(message_, Gtk::PACK_SHRINK);

  setGlyphAndLabel(retry_, Glyph::arrowClockwise, 20, texts.commonRetry());
  theme::setCssClass(retry_, theme::css::kTextButton);
  setAccessibleName(retry_, texts.commonRetry());
  // Calling an empty std::function throws std::bad_function_call, so nothing is connected without
  // a `retry`; the button is shown either way.
  if (retry) retry_.signal_clicked().connect(std::move(retry));
  if (options.page) {
    retry_.set_margin_top(8);
    pack_start(retry_, Gtk::PACK_SHRINK);
    centreStatusBlock(*this);
  } else {
    // Its icon starts where the texts above it start.
    auto* holder = Gtk::make_managed<ColumnStartButton>(retry_);
    holder->set_margin_top(8);
    pack_start(*holder, Gtk::PACK_SHRINK);
  }

  markLiveRegion(*this);
  // One name covers the whole block: title "Not saved" and message "Try again" read as "Not saved.
  // Try again".
  setAccessibleName(*this, title_ ? title_->get_text() + ". " + message_.get_text() : message_.get_text());
  show_all();
}

RecoverableContent::RecoverableContent(Gtk::Widget& child, std::function<void()> retry,
                                       std::shared_ptr<const AppLocalizations> texts,
                                       std::optional<std::string> errorTitle, bool keepContent)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      child_(child),
      retry_(std::move(retry)),
      texts_(std::move(texts)),
      errorTitle_(std::move(errorTitle)),
      keepContent_(keepContent) {
  // Packed from the end, so that a block added later with pack_start lands above the child without
  // any reordering.
  pack_end(child_, Gtk::PACK_EXPAND_WIDGET);
  child_.show();
}

void RecoverableContent::setError(std::exception_ptr error) {
  // Pointers compare by exception object, not by text: the same failure set twice keeps its block,
  // while a new exception with an equal message rebuilds it.
  if (error == error_) return;
  error_ = std::move(error);
  update();
}

void RecoverableContent::setKeepContent(bool keepContent) {
  if (keepContent == keepContent_) return;
  keepContent_ = keepContent;
  update();
}

// Rebuilds instead of changing the block, because `page` and the padding are fixed when it is
// constructed. The child is only hidden, never removed, so it keeps its state through a failure.
void RecoverableContent::update() {
  if (errorView_) {
    remove(*errorView_);
    // The block is managed and goes away with its removal, so the pointer must not outlive it:
    // errorView() hands it out.
    errorView_ = nullptr;
  }
  if (error_) {
    errorView_ = Gtk::make_managed<RecoveryErrorView>(
        error_, retry_, *texts_,
        RecoveryErrorOptions{.errorTitle = errorTitle_, .padding = Insets::all(16), .page = !keepContent_});
    pack_start(*errorView_, keepContent_ ? Gtk::PACK_SHRINK : Gtk::PACK_EXPAND_WIDGET);
    // The block aligns itself to the start when constructed; above kept content it should span the
    // full width.
    if (keepContent_) errorView_->set_halign(Gtk::ALIGN_FILL);
  }
  child_.set_visible(!error_ || keepContent_);
}

// Without `below` the view comes back unwrapped, with its own alignment, and can fill the place of
// the content.
Gtk::Widget* recoveryAbove(Gtk::Widget* view, Gtk::Widget* below) {
  if (!below) return view;
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  view->set_halign(Gtk::ALIGN_FILL);
  column->pack_start(*view, Gtk::PACK_SHRINK);
  column->pack_start(*below, Gtk::PACK_EXPAND_WIDGET);
  column->show_all();
  return column;
}

void showWatchFailuresAsRecovery() {
  engine::setWatchFailureView([](engine::Ref& ref, const std::exception_ptr& failure,
                                 std::function<void()> retry) -> GtkWidget* {
    // Read once rather than watched; the view copies the strings it needs, so `texts` may go when
    // the callback returns.
    const std::shared_ptr<const AppLocalizations> texts = ref.read(i18n::screenLocalizationsProvider);
    auto* view = Gtk::make_managed<RecoveryErrorView>(
        failure, std::move(retry), *texts, RecoveryErrorOptions{.padding = Insets::all(16), .page = true});
    view->show_all();
    return GTK_WIDGET(view->gobj());
  });
}

}  // namespace velmora::widgets
