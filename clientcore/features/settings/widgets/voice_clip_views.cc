/*
 * Builds the recorder and preview widgets for voice clips and connects a page to its recorder and
 * player. A page calls followVoiceClips() once and stopFollowingVoiceClips() before it goes; in
 * between, the callbacks ask it to render or to update its cards. The widgets keep no clip state:
 * they are built from the options given, and a page shows a change by building them again or
 * through updatePlayerCards().
 */
#include "clientcore/features/settings/widgets/voice_clip_views.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <utility>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/busy_button.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"

namespace velmora::settings {
namespace {

using theme::TextRole;
using widgets::Glyph;

}  // namespace

// The returned card is managed, so the container it is packed into owns it. Both automation ids
// are built from the given prefix: "settings.voicemail" gives "settings.voicemail.record".
Gtk::Widget* recordControls(const AppLocalizations& texts, RecordControlsOptions options) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  auto* button = Gtk::make_managed<Gtk::Button>();
  theme::setCssClass(*button, theme::css::kFilledButton);
  theme::setCssClass(*button, "circular");
  button->set_size_request(80, 80);
  button->set_halign(Gtk::ALIGN_CENTER);
  widgets::setGlyphOnly(*button, options.recording ? Glyph::stop : Glyph::microphone, 32,
                        options.recording ? texts.settingsRecordStop() : texts.settingsRecordStart());
  // A running recording can be stopped even when enabled is false: recording = true with enabled =
  // false leaves the button active, while both false turn it off.
  button->set_sensitive(options.recording || options.enabled);
  widgets::setAutomationId(*button, options.automationId + ".record");
  button->signal_clicked().connect([press = std::move(options.press)] {
    // An empty press is allowed and makes the button do nothing.
    if (press) press();
  });
  column->pack_start(*button, Gtk::PACK_SHRINK);
  auto* hint = Gtk::make_managed<Gtk::Label>(options.recording ? texts.settingsRecordingInProgress()
                                                               : texts.settingsRecordLimitHint());
  theme::applyTextRole(*hint, TextRole::bodyMedium);
  theme::setCssClass(*hint, theme::css::kTextSecondary);
  widgets::markLiveRegion(*hint);
  column->pack_start(*hint, Gtk::PACK_SHRINK);
  if (options.microphoneOff) {
    auto* off = Gtk::make_managed<Gtk::Label>(texts.settingsMicAccessOff());
    off->set_line_wrap(true);
    off->set_justify(Gtk::JUSTIFY_CENTER);
    theme::applyTextRole(*off, TextRole::bodyMedium);
    theme::setCssClass(*off, theme::css::kDangerText);
    widgets::markLiveRegion(*off);
    widgets::setAutomationId(*off, options.automationId + ".microphone-off");
    column->pack_start(*off, Gtk::PACK_SHRINK);
  }
  return Gtk::make_managed<widgets::AppCard>(*column,
                                             widgets::AppCardOptions{.padding = widgets::Insets::all(24)});
}

// Both callbacks have to be set: they are called without a check, and calling an empty
// std::function throws std::bad_function_call.
Gtk::Widget* discardSaveRow(const AppLocalizations& texts, const std::string& saveLabel, bool busy,
                            const std::string& automationId, std::function<void()> discard,
                            std::function<void()> save) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  // Gives both buttons the same width, however long their translated labels are.
  row->set_homogeneous(true);
  auto* drop = Gtk::make_managed<Gtk::Button>(texts.commonDiscard());
  theme::setCssClass(*drop, theme::css::kOutlinedButton);
  drop->set_sensitive(!busy);
  widgets::setAutomationId(*drop, automationId + ".discard");
  drop->signal_clicked().connect([discard = std::move(discard)] { discard(); });
  auto* keep = Gtk::make_managed<widgets::BusyButton>(saveLabel, theme::css::kFilledButton);
  keep->setBusy(busy);
  keep->set_sensitive(!busy);
  widgets::setAutomationId(*keep, automationId + ".save");
  keep->signal_clicked().connect([save = std::move(save)] { save(); });
  row->pack_start(*drop, Gtk::PACK_EXPAND_WIDGET);
  row->pack_start(*keep, Gtk::PACK_EXPAND_WIDGET);
  return row;
}

// host and texts are kept by reference in the limit callback, so both have to live until
// stopFollowingVoiceClips(). Each callback slot holds one function, so a second call replaces the
// first page's callbacks.
void followVoiceClips(VoiceClipCapture& capture, VoiceClipPlayback& playback, Gtk::Widget& host,
                      const AppLocalizations& texts, std::function<void()> renderSoon,
                      std::function<void()> updateCards) {
  capture.changed = std::move(renderSoon);
  capture.limitReached = [&host, &texts] {
    widgets::AppNotificationOverlay::show(
        host, texts.settingsVoicerecognitionsettingsscreenMaximumDurationReached15s());
  };
  playback.changed = std::move(updateCards);
}

// Has to run before anything the callbacks refer to is destroyed, which is why a page calls it in
// its destructor.
void stopFollowingVoiceClips(VoiceClipCapture& capture, VoiceClipPlayback& playback) {
  capture.changed = nullptr;
  capture.limitReached = nullptr;
  playback.changed = nullptr;
}

void updatePlayerCards(const std::vector<widgets::VoicePlayerCard*>& cards, const VoiceClipPlayback& playback,
                       bool loading) {
  widgets::VoicePlayerCardState state = widgets::VoicePlayerCardState::of(playback.snapshot());
  // The player's snapshot cannot know that a page is still asking for an address, so the caller's
  // flag replaces its loading value.
  state.loading = loading;
  for (widgets::VoicePlayerCard* card : cards) card->update(state);
}

// The box owns the returned card; the caller may use the pointer only until it empties the box.
// capture and playback are held by reference and have to outlive the widgets.
widgets::VoicePlayerCard* packRecordingPreview(Gtk::Box& box, const AppLocalizations& texts,
                                               VoiceClipCapture& capture, VoiceClipPlayback& playback,
                                               RecordingPreviewOptions options) {
  auto* card = Gtk::make_managed<widgets::VoicePlayerCard>(
      texts,
      widgets::VoicePlayerCardOptions{.title = texts.settingsVoicerecognitionsettingsscreenPreviewRecording(),
                                      .automationId = options.automationId + ".new-recording",
                                      .play = std::move(options.play),
                                      .seek = [&playback](std::chrono::seconds at) { playback.seek(at); }});
  box.pack_start(*card, Gtk::PACK_SHRINK);
  box.pack_start(*discardSaveRow(
                     texts, options.saveLabel, options.busy, options.automationId,
                     [&capture, &playback] {
                       // Playback stops first, so the player is no longer using the clip when it
                       // is discarded.
                       playback.stop();
                       capture.discard();
                     },
                     std::move(options.save)),
                 Gtk::PACK_SHRINK);
  return card;
}

}  // namespace velmora::settings
