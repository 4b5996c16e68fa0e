#include "clientcore/features/conversations/widgets/recording_player_card.h"

#include <glib.h>

#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/i18n/number_format_helpers.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::conversations {
namespace {

using theme::TextRole;

std::string timer(std::chrono::milliseconds at) {
  return i18n::formatTimer(std::chrono::duration_cast<std::chrono::seconds>(at));
}

std::string cacheFolder() { return std::string(g_get_user_cache_dir()) + "/velmora/recordings"; }

}  // namespace

RecordingPlayerCard::RecordingPlayerCard(std::shared_ptr<const AppLocalizations> texts,
                                         engine::ProviderContainer& container, std::string url,
                                         nlohmann::json record)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), texts_(std::move(texts)), record_(std::move(record)) {
  playback_ = std::make_unique<RecordingPlayback>(container.read(apiClientProvider),
                                                  container.read(audioPlayerFactoryProvider), std::move(url),
                                                  cacheFolder());
  playback_->changed = [this] { update(); };
  const AppLocalizations& t = *texts_;
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  theme::setCssClass(play_, theme::css::kFilledButton);
  play_.set_valign(Gtk::ALIGN_CENTER);
  play_.signal_clicked().connect([this] { togglePlay(); });
  widgets::setAutomationId(play_, "conversation.recording.play");
  row->pack_start(play_, Gtk::PACK_SHRINK);

  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* title = Gtk::make_managed<Gtk::Label>(t.dashboardConversationdetailscreenCallRecording());
  title->set_xalign(0);
  theme::applyTextRole(*title, TextRole::titleSmall);
  column->pack_start(*title, Gtk::PACK_SHRINK);
  slider_.set_draw_value(false);
  slider_.set_range(0, 1);
  slider_.set_increments(5, 5);
  widgets::setAccessibleName(slider_, t.dashboardConversationdetailscreenCallRecording());
  widgets::setAutomationId(slider_, "conversation.recording.slider");
  slider_.signal_value_changed().connect([this] {
    if (updating_) return;
    playback_->seek(std::chrono::seconds(static_cast<long>(slider_.get_value())));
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
  // The slider's value says the same to assistive technology.
  atk_object_set_role(gtk_widget_get_accessible(GTK_WIDGET(times->gobj())), ATK_ROLE_REDUNDANT_OBJECT);
  column->pack_start(*times, Gtk::PACK_SHRINK);
  row->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  pack_start(*Gtk::make_managed<widgets::AppCard>(*row), Gtk::PACK_SHRINK);
  widgets::setAutomationId(*this, "conversation.recording");
  update();
  show_all();
}

RecordingPlayerCard::~RecordingPlayerCard() { playback_->changed = nullptr; }

void RecordingPlayerCard::update() {
  const AppLocalizations& t = *texts_;
  const PlaybackSnapshot now = playback_->snapshot();
  if (Gtk::Widget* child = play_.get_child()) gtk_widget_destroy(child->gobj());
  play_.add(*widgets::makeGlyph(now.playing ? widgets::Glyph::pause : widgets::Glyph::play, 20));
  play_.show_all();
  const std::string label =
      now.playing ? t.conversationDetailPauseRecording() : t.conversationDetailPlayRecording();
  play_.set_tooltip_text(label);
  widgets::setAccessibleName(play_, label);
  play_.set_sensitive(now.ready && !now.loading);
  updating_ = true;
  const double length =
      std::max<double>(1, std::chrono::duration_cast<std::chrono::seconds>(now.length).count());
  slider_.set_range(0, length);
  slider_.set_value(
      std::clamp<double>(std::chrono::duration_cast<std::chrono::seconds>(now.position).count(), 0, length));
  updating_ = false;
  slider_.set_sensitive(now.ready && now.length.count() > 0);
  elapsed_.set_text(timer(now.position));
  total_.set_text(timer(now.length));
  widgets::setAccessibleDescription(
      slider_, t.conversationDetailPlaybackPosition(timer(now.position), timer(now.length)));
  const std::optional<std::size_t> turn =
      now.playing || now.position.count() > 0 ? currentTurnFor(record_, now.position) : std::nullopt;
  if (turn != currentTurn_) {
    currentTurn_ = turn;
    if (onCurrentTurn) onCurrentTurn(turn);
  }
}

void RecordingPlayerCard::togglePlay() {
  engine::spawn(
      [](RecordingPlayerCard* self) -> engine::Task<void> {
        engine::Task<void> toggling = self->playback_->togglePlay();
        const engine::JobOutcome<void> outcome = co_await engine::settle(std::move(toggling));
        if (outcome.failed())
          widgets::AppNotificationOverlay::show(
              *self, self->texts_->dashboardConversationdetailscreenFailedToPlayAudio(), true);
      }(this),
      alive_, "recording play");
}

void RecordingPlayerCard::seekBy(std::chrono::seconds delta) {
  const PlaybackSnapshot now = playback_->snapshot();
  playback_->seek(std::max(std::chrono::milliseconds(0), now.position + delta));
}

void RecordingPlayerCard::playFrom(std::chrono::milliseconds position) {
  engine::spawn(
      [](RecordingPlayerCard* self, std::chrono::milliseconds at) -> engine::Task<void> {
        engine::Task<void> starting = self->playback_->playFrom(at);
        const engine::JobOutcome<void> outcome = co_await engine::settle(std::move(starting));
        if (outcome.failed())
          widgets::AppNotificationOverlay::show(
              *self, self->texts_->dashboardConversationdetailscreenFailedToPlayAudio(), true);
      }(this, position),
      alive_, "recording play from");
}

}  // namespace velmora::conversations
