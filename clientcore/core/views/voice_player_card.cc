/*
 * Lays out the card once and then redraws it from the state passed to update(). Presses, slider
 * moves and removal go out through the callbacks in the options; the card never changes its own
 * playing state and waits for the next update() to show the result. The updating_ flag separates
 * slider changes made by update() from those made by the user. The texts are held by reference and
 * must outlive the card.
 */
#include "clientcore/core/views/voice_player_card.h"

#include <algorithm>
#include <utility>

#include "clientcore/core/i18n/number_format_helpers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/glyph.h"

namespace velmora::widgets {
namespace {

using theme::TextRole;

// Cuts to whole seconds without rounding: 1999 ms reads as one second.
std::string timer(std::chrono::milliseconds at) {
  return i18n::formatTimer(std::chrono::duration_cast<std::chrono::seconds>(at));
}

}  // namespace

VoicePlayerCard::VoicePlayerCard(const AppLocalizations& texts, VoicePlayerCardOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), texts_(texts), options_(std::move(options)) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  theme::setCssClass(play_, theme::css::kFilledButton);
  play_.set_valign(Gtk::ALIGN_CENTER);
  play_.signal_clicked().connect([this] {
    if (options_.play) options_.play();
  });
  setAutomationId(play_, options_.automationId + ".play");
  spinner_.set_size_request(24, 24);
  spinner_.set_valign(Gtk::ALIGN_CENTER);
  // The button and the spinner share this box, and update() shows one of them at a time.
  leading_.pack_start(play_, Gtk::PACK_SHRINK);
  leading_.pack_start(spinner_, Gtk::PACK_SHRINK);
  row->pack_start(leading_, Gtk::PACK_SHRINK);

  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  if (options_.title) {
    auto* title = Gtk::make_managed<Gtk::Label>(*options_.title);
    title->set_xalign(0);
    theme::applyTextRole(*title, TextRole::titleSmall);
    column->pack_start(*title, Gtk::PACK_SHRINK);
  }
  slider_.set_draw_value(false);
  slider_.set_range(0, 1);
  // A step below 1 is raised to 1, so the arrow keys still move the slider; a page step is 5
  // seconds.
  slider_.set_increments(std::max(1, options_.seekStep), 5);
  setAccessibleName(slider_, options_.sliderName.value_or(
                                 options_.title.value_or(options_.playLabel.value_or(texts_.commonPlay()))));
  setAutomationId(slider_, options_.automationId + ".slider");
  slider_.signal_value_changed().connect([this] {
    // Without this test each position shown by update() would come back as a seek and disturb the
    // playback it reports.
    if (updating_ || !options_.seek) return;
    // The fraction is dropped, so a drag to 12.7 seeks to second 12.
    options_.seek(std::chrono::seconds(static_cast<long>(slider_.get_value())));
  });
  column->pack_start(slider_, Gtk::PACK_SHRINK);
  auto* times = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  for (Gtk::Label* label : {&elapsed_, &total_}) {
    theme::applyTextRole(*label, TextRole::labelSmall);
    theme::setCssClass(*label, theme::css::kTextSecondary);
    theme::setCssClass(*label, theme::kTabularClass);
  }
  times->pack_start(elapsed_, Gtk::PACK_SHRINK);
  times->pack_end(total_, Gtk::PACK_SHRINK);
  // The slider's value and description say the same to assistive technology.
  atk_object_set_role(gtk_widget_get_accessible(GTK_WIDGET(times->gobj())), ATK_ROLE_REDUNDANT_OBJECT);
  column->pack_start(*times, Gtk::PACK_SHRINK);
  row->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);

  if (options_.remove) {
    auto* remove = Gtk::make_managed<Gtk::Button>();
    theme::setCssClass(*remove, theme::css::kTextButton);
    setGlyphOnly(*remove, Glyph::trash, 20, options_.removeTooltip.value_or(""));
    remove->set_valign(Gtk::ALIGN_CENTER);
    setAutomationId(*remove, options_.automationId + ".delete");
    remove->signal_clicked().connect([this] { options_.remove(); });
    row->pack_start(*remove, Gtk::PACK_SHRINK);
  }
  pack_start(*Gtk::make_managed<AppCard>(*row), Gtk::PACK_SHRINK);
  setAutomationId(*this, options_.automationId);
  show_all();
  // Has to follow show_all(), which makes the button and the spinner both visible; this first
  // update hides the spinner and sets the labels.
  update({});
}

void VoicePlayerCard::update(const VoicePlayerCardState& state) {
  // Both the action and the player are needed. When either is absent, position and length count as
  // zero below, whatever the state says.
  const bool playable = options_.play && state.ready;
  // A card that cannot play keeps the play icon even if the state says playing.
  const bool pausing = state.playing && playable;
  const std::string playLabel = options_.playLabel.value_or(texts_.commonPlay());
  const std::string pauseLabel = options_.pauseLabel.value_or(texts_.commonPause());
  setGlyphOnly(play_, pausing ? (options_.stops ? Glyph::stop : Glyph::pause) : Glyph::play, 20,
               pausing ? pauseLabel : playLabel);
  play_.set_visible(!state.loading);
  spinner_.set_visible(state.loading);
  if (state.loading) {
    spinner_.start();
  } else {
    spinner_.stop();
  }
  play_.set_sensitive(playable);
  const std::chrono::milliseconds position = playable ? state.position : std::chrono::milliseconds(0);
  const std::chrono::milliseconds length = playable ? state.length : std::chrono::milliseconds(0);
  // At least one second, so that an unknown length or one under a second does not shrink the range
  // to 0..0: 400 ms is cut to 0 and raised to 1.
  const double seconds =
      std::max<double>(1, std::chrono::duration_cast<std::chrono::seconds>(length).count());
  // Covers both calls, because a new range can also move the value and signal a change.
  updating_ = true;
  slider_.set_range(0, seconds);
  slider_.set_value(
      std::clamp<double>(std::chrono::duration_cast<std::chrono::seconds>(position).count(), 0, seconds));
  updating_ = false;
  slider_.set_sensitive(playable && length.count() > 0);
  // The recorded length stands in only while the player reports zero: with length 0 and
  // recordedLength 65000 the total shows 65 seconds, but the slider stays disabled.
  const std::chrono::milliseconds shownLength =
      playable && length.count() == 0 ? state.recordedLength : length;
  elapsed_.set_text(timer(position));
  total_.set_text(timer(shownLength));
  setAccessibleDescription(slider_,
                           texts_.conversationDetailPlaybackPosition(timer(position), timer(shownLength)));
}

}  // namespace velmora::widgets
