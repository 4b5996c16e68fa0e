#include "clientcore/features/settings/widgets/voice_clip_views.h"

#include <algorithm>
#include <utility>

#include "clientcore/core/i18n/number_format_helpers.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/busy_button.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"

namespace velmora::settings {
namespace {

using theme::TextRole;
using widgets::Glyph;

std::string timer(std::chrono::milliseconds at) {
  return i18n::formatTimer(std::chrono::duration_cast<std::chrono::seconds>(at));
}

void iconButton(Gtk::Button& button, Glyph glyph, int size, const std::string& label) {
  if (Gtk::Widget* child = button.get_child()) gtk_widget_destroy(child->gobj());
  button.add(*widgets::makeGlyph(glyph, size));
  button.show_all();
  button.set_tooltip_text(label);
  widgets::setAccessibleName(button, label);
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
  widgets::setAutomationId(play_, options_.automationId + ".play");
  spinner_.set_size_request(24, 24);
  spinner_.set_valign(Gtk::ALIGN_CENTER);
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
  slider_.set_increments(1, 5);
  widgets::setAccessibleName(slider_, options_.title.value_or(texts_.commonPlay()));
  widgets::setAutomationId(slider_, options_.automationId + ".slider");
  slider_.signal_value_changed().connect([this] {
    if (updating_ || !options_.seek) return;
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
  atk_object_set_role(gtk_widget_get_accessible(GTK_WIDGET(times->gobj())), ATK_ROLE_REDUNDANT_OBJECT);
  column->pack_start(*times, Gtk::PACK_SHRINK);
  row->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);

  if (options_.remove) {
    auto* remove = Gtk::make_managed<Gtk::Button>();
    theme::setCssClass(*remove, theme::css::kTextButton);
    iconButton(*remove, Glyph::trash, 20, options_.removeTooltip.value_or(""));
    remove->set_valign(Gtk::ALIGN_CENTER);
    widgets::setAutomationId(*remove, options_.automationId + ".delete");
    remove->signal_clicked().connect([this] { options_.remove(); });
    row->pack_start(*remove, Gtk::PACK_SHRINK);
  }
  pack_start(*Gtk::make_managed<widgets::AppCard>(*row), Gtk::PACK_SHRINK);
  widgets::setAutomationId(*this, options_.automationId);
  show_all();
  update({});
}

void VoicePlayerCard::update(const VoicePlayerCardState& state) {
  const bool playable = static_cast<bool>(options_.play);
  const bool pausing = state.playing && playable;
  iconButton(play_, pausing ? Glyph::pause : Glyph::play, 20,
             pausing ? texts_.commonPause() : texts_.commonPlay());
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
  const double seconds =
      std::max<double>(1, std::chrono::duration_cast<std::chrono::seconds>(length).count());
  updating_ = true;
  slider_.set_range(0, seconds);
  slider_.set_value(
      std::clamp<double>(std::chrono::duration_cast<std::chrono::seconds>(position).count(), 0, seconds));
  updating_ = false;
  slider_.set_sensitive(playable);
  elapsed_.set_text(timer(position));
  total_.set_text(timer(length));
  widgets::setAccessibleDescription(slider_, timer(position));
}

Gtk::Widget* recordControls(const AppLocalizations& texts, RecordControlsOptions options) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  auto* button = Gtk::make_managed<Gtk::Button>();
  theme::setCssClass(*button, theme::css::kFilledButton);
  theme::setCssClass(*button, "circular");
  button->set_size_request(80, 80);
  button->set_halign(Gtk::ALIGN_CENTER);
  iconButton(*button, options.recording ? Glyph::stop : Glyph::microphone, 32,
             options.recording ? texts.settingsRecordStop() : texts.settingsRecordStart());
  button->set_sensitive(options.recording || options.enabled);
  widgets::setAutomationId(*button, options.automationId + ".record");
  button->signal_clicked().connect([press = std::move(options.press)] {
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

Gtk::Widget* discardSaveRow(const AppLocalizations& texts, const std::string& saveLabel, bool busy,
                            const std::string& automationId, std::function<void()> discard,
                            std::function<void()> save) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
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

void stopFollowingVoiceClips(VoiceClipCapture& capture, VoiceClipPlayback& playback) {
  capture.changed = nullptr;
  capture.limitReached = nullptr;
  playback.changed = nullptr;
}

void updatePlayerCards(const std::vector<VoicePlayerCard*>& cards, const VoiceClipPlayback& playback,
                       bool loading) {
  const VoicePlayerCardState state{.loading = loading,
                                   .playing = playback.playing(),
                                   .position = playback.position(),
                                   .length = playback.length()};
  for (VoicePlayerCard* card : cards) card->update(state);
}

VoicePlayerCard* packRecordingPreview(Gtk::Box& box, const AppLocalizations& texts, VoiceClipCapture& capture,
                                      VoiceClipPlayback& playback, RecordingPreviewOptions options) {
  auto* card = Gtk::make_managed<VoicePlayerCard>(
      texts, VoicePlayerCardOptions{.title = texts.settingsVoicerecognitionsettingsscreenPreviewRecording(),
                                    .automationId = options.automationId + ".new-recording",
                                    .play = std::move(options.play),
                                    .seek = [&playback](std::chrono::seconds at) { playback.seek(at); }});
  box.pack_start(*card, Gtk::PACK_SHRINK);
  box.pack_start(*discardSaveRow(
                     texts, options.saveLabel, options.busy, options.automationId,
                     [&capture, &playback] {
                       playback.stop();
                       capture.discard();
                     },
                     std::move(options.save)),
                 Gtk::PACK_SHRINK);
  return card;
}

engine::Task<bool> startOrStopRecording(VoiceClipCapture& capture, VoiceClipPlayback& playback,
                                        Gtk::Widget& host, const AppLocalizations& texts,
                                        RecordingToggleOptions options, bool& microphoneRefused) {
  if (capture.recording()) {
    engine::Task<std::optional<std::string>> stopping = capture.stop();
    const engine::JobOutcome<std::optional<std::string>> stopped =
        co_await engine::settle(std::move(stopping));
    if (stopped.failed()) {
      devError("Error stopping recorder",
               {.name = options.logger, .error = engine::describeException(stopped.error())});
      if (options.stopFailed) widgets::AppNotificationOverlay::show(host, *options.stopFailed, true);
    }
    co_return false;
  }
  if (options.busy) co_return false;
  playback.stop();
  engine::Task<VoiceClipStart> starting = capture.start();
  const engine::JobOutcome<VoiceClipStart> started = co_await engine::settle(std::move(starting));
  if (started.failed()) {
    devError("Failed to start recording",
             {.name = options.logger, .error = engine::describeException(started.error())});
    widgets::AppNotificationOverlay::show(
        host, texts.settingsVoicerecognitionsettingsscreenFailedToStartRecording(), true);
  } else {
    microphoneRefused = started.value() == VoiceClipStart::noPermission;
  }
  co_return true;
}

engine::Task<bool> playRecording(VoiceClipCapture& capture, VoiceClipPlayback& playback, std::string logger) {
  if (!capture.clip()) co_return false;
  if (playback.playing()) {
    playback.stop();
    co_return false;
  }
  engine::Task<void> playing = playback.playFile(*capture.clip());
  const engine::JobOutcome<void> played = co_await engine::settle(std::move(playing));
  if (played.failed()) {
    devError("Error playing recorded file",
             {.name = logger, .error = engine::describeException(played.error())});
  }
  co_return true;
}

}  // namespace velmora::settings
