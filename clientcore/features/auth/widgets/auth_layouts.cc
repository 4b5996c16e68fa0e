#include "clientcore/features/auth/widgets/auth_layouts.h"

#include <gtkmm/label.h>
#include <gtkmm/viewport.h>

#include "clientcore/core/adaptive/fold_split.h"
#include "clientcore/core/adaptive/wide_layout_frame.h"
#include "clientcore/core/theme/app_icon_tone.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/design_tokens.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/page_frame.h"
#include "clientcore/core/widgets/text_label.h"
#include "clientcore/core/widgets/velmora_logo.h"

namespace velmora::auth {
namespace {

using theme::TextRole;

Gtk::Label* wrappingLabel(const std::string& text, TextRole role, std::string_view color) {
  return widgets::makeTextLabel(text, {.role = role, .colour = color});
}

// A scroll view without a frame, vertical only.
Gtk::ScrolledWindow* verticalScroller(Gtk::Widget& content) {
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->set_shadow_type(Gtk::SHADOW_NONE);
  // Never a stop of Tab itself (GTK stops on a scroller with nothing to focus inside): the controls inside
  // are.
  scroller->set_can_focus(false);
  scroller->add(content);
  if (auto* viewport = dynamic_cast<Gtk::Viewport*>(scroller->get_child()))
    viewport->set_shadow_type(Gtk::SHADOW_NONE);
  scroller->set_vexpand(true);
  return scroller;
}

// Moves a managed widget that `from` holds into `to` (through `put`), keeping it alive between the two.
void moveInto(Gtk::Widget& widget, Gtk::Container* from, const std::function<void()>& put) {
  widget.reference();
  if (from) from->remove(widget);
  put();
  widget.unreference();
  widget.show();
}

}  // namespace

Gtk::Widget* authHeroFeatureRow(widgets::Glyph icon, AppIconTone tone, const std::string& title,
                                const std::string& subtitle) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  auto* slot = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  slot->set_size_request(28, -1);
  slot->set_valign(Gtk::ALIGN_START);
  Gtk::Image* image = makeGlyph(icon, 24);
  theme::setCssClass(*image, std::string(theme::css::kTonePrefix) + theme::iconToneName(tone));
  slot->set_center_widget(*image);
  row->pack_start(*slot, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->pack_start(*wrappingLabel(title, TextRole::titleSmall, theme::css::kTextPrimary), Gtk::PACK_SHRINK);
  texts->pack_start(*wrappingLabel(subtitle, TextRole::bodyMedium, theme::css::kTextSecondary),
                    Gtk::PACK_SHRINK);
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  return row;
}

AuthHeroPanel::AuthHeroPanel(const AppLocalizations& texts)
    : fade_(*this, widgets::Curve::easeOutCubic, [this](double v) { content_.set_opacity(v); }) {
  set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  set_shadow_type(Gtk::SHADOW_NONE);
  // Texts only: never a stop of Tab (GTK stops on a scroller with nothing to focus inside).
  set_can_focus(false);
  frame_.set_margin_start(48);
  frame_.set_margin_end(48);
  frame_.set_margin_top(40);
  frame_.set_margin_bottom(40);
  content_.set_valign(Gtk::ALIGN_CENTER);
  content_.set_halign(Gtk::ALIGN_START);

  auto* logo = Gtk::make_managed<widgets::VelmoraLogo>(92);
  content_.pack_start(*logo, Gtk::PACK_SHRINK);
  Gtk::Label* headline = wrappingLabel(texts.authHeroPanelYourAiPoweredPhoneCompanion(),
                                       TextRole::headlineLarge, theme::css::kTextPrimary);
  headline->set_margin_top(24);
  widgets::markHeading(*headline);
  content_.pack_start(*headline, Gtk::PACK_SHRINK);
  Gtk::Widget* summaries =
      authHeroFeatureRow(widgets::Glyph::phone, AppIconTone::blue, texts.authHeroFeatureSummariesTitle(),
                         texts.authHeroFeatureSummariesSubtitle());
  summaries->set_margin_top(40);
  content_.pack_start(*summaries, Gtk::PACK_SHRINK);
  Gtk::Widget* actions =
      authHeroFeatureRow(widgets::Glyph::notePencil, AppIconTone::green, texts.authHeroFeatureActionsTitle(),
                         texts.authHeroFeatureActionsSubtitle());
  actions->set_margin_top(24);
  content_.pack_start(*actions, Gtk::PACK_SHRINK);

  frame_.pack_start(content_, Gtk::PACK_EXPAND_PADDING);
  add(frame_);
  if (auto* viewport = dynamic_cast<Gtk::Viewport*>(get_child())) viewport->set_shadow_type(Gtk::SHADOW_NONE);
  content_.set_opacity(0);
  signal_map().connect([this] { start(); });
  show_all();
}

void AuthHeroPanel::start() {
  // Once per panel: showing it again later does not fade it in again.
  if (started_) return;
  started_ = true;
  fade_.run(1, theme::motionDuration(*this));
}

AuthShell::AuthShell(Gtk::Widget& child, std::shared_ptr<const AppLocalizations> texts)
    : child_(child), texts_(std::move(texts)) {
  set_visible_window(false);
  watcher_ = std::make_unique<adaptive::SizeClassWatcher>(
      *this, [this](adaptive::WindowSizeClass sizeClass) { arrange(isAuthSplit(sizeClass)); });
  arrange(isAuthSplit(watcher_->current()));
}

AuthShell::~AuthShell() { watcher_.reset(); }

void AuthShell::arrange(bool split) {
  if (frame_ && split == split_) return;
  split_ = split;
  moveInto(child_, holder_, [&] {
    if (frame_ && frame_ != &child_) remove();  // the old page goes, with its hero panel
    hero_ = nullptr;
    if (split_) {
      hero_ = Gtk::make_managed<AuthHeroPanel>(*texts_);
      auto* fold = Gtk::make_managed<adaptive::FoldSplit>(*hero_, child_, 5, 4);
      auto* page = Gtk::make_managed<widgets::GradientBackground>(*fold);
      // The split only shows from 840 px: the single page below it holds the window's width, not the split.
      auto* wide = Gtk::make_managed<adaptive::WideLayoutFrame>(*page, adaptive::kExpandedMinWidth);
      add(*wide);
      wide->show();
      page->show();
      fold->show();
      frame_ = wide;
      holder_ = fold;
    } else {
      add(child_);
      frame_ = &child_;
      holder_ = this;
    }
  });
}

AuthSplitLayout::AuthSplitLayout(Gtk::Widget& form, AuthHeaderBuilder header, std::function<void()> onBack)
    : form_(form), buildHeader_(std::move(header)), onBack_(std::move(onBack)) {
  set_visible_window(false);
  watcher_ = std::make_unique<adaptive::SizeClassWatcher>(
      *this, [this](adaptive::WindowSizeClass sizeClass) { arrange(isAuthSplit(sizeClass)); });
  arrange(isAuthSplit(watcher_->current()));
}

AuthSplitLayout::~AuthSplitLayout() { watcher_.reset(); }

void AuthSplitLayout::arrange(bool wide) {
  if (frame_ && wide == wide_) return;
  wide_ = wide;
  moveInto(form_, holder_, [&] {
    if (frame_) remove();
    header_ = buildHeader_ ? buildHeader_(AuthHeaderPlacement{.wide = wide_, .onBack = onBack_}) : nullptr;
    auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    if (header_) page->pack_start(*header_, Gtk::PACK_SHRINK);
    if (wide_) {
      // Beside the hero panel, on the page the shell draws: the form in a card, centred.
      auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
      theme::setCssClass(*card, theme::css::kFormCard);
      card->pack_start(form_, Gtk::PACK_EXPAND_WIDGET);
      auto* content = Gtk::make_managed<widgets::ConstrainedContent>(*card, kFormWidth);
      content->set_valign(Gtk::ALIGN_CENTER);
      // 16 above and below (rather than 32), so that the sign-in card fits a 720-px window whole.
      auto* frame = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
      frame->set_margin_start(40);
      frame->set_margin_end(40);
      frame->set_margin_top(16);
      frame->set_margin_bottom(16);
      frame->pack_start(*content, Gtk::PACK_EXPAND_PADDING);
      scroller_ = verticalScroller(*frame);
      page->pack_start(*scroller_, Gtk::PACK_EXPAND_WIDGET);
      card_ = card;
      holder_ = card;
      add(*page);
    } else {
      // A page of its own: the header as its app bar, the form on the page background.
      auto* content = Gtk::make_managed<widgets::ConstrainedContent>(form_, kFormWidth);
      content->set_margin_start(24);
      content->set_margin_end(24);
      content->set_margin_top(16);
      content->set_margin_bottom(16);
      scroller_ = verticalScroller(*content);
      page->pack_start(*scroller_, Gtk::PACK_EXPAND_WIDGET);
      card_ = nullptr;
      holder_ = content;
      add(*Gtk::make_managed<widgets::GradientBackground>(*page));
    }
    frame_ = get_child();
    frame_->show_all();
  });
}

}  // namespace velmora::auth
