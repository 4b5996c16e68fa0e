/*
 * Layers a call's screen over the routed content and keeps the two from being usable at once. Each
 * softphone state passes through one handler, which creates or drops the call screen, brings the
 * waiting ring's banner in line and hands the start time to the return bar. It ends in the
 * visibility step, which a change of the top-up flag also triggers directly. That step reads the
 * call-active flag, so the flag has to be set first. Work put off to a later frame or idle turn
 * checks the alive token before it touches the layer.
 */
#include "clientcore/features/phone/in_call/call_overlay.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>

#include <utility>

#include "clientcore/core/adaptive/window_size_class.h"
#include "clientcore/core/calls/voip_state_provider.h"
#include "clientcore/core/i18n/number_format_helpers.h"
#include "clientcore/core/providers/top_up_over_call.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/features/phone/in_call/active_call_view.h"
#include "clientcore/features/phone/in_call/state/in_call_rules.h"
#include "clientcore/features/phone/in_call/widgets/call_waiting_banner.h"
#include "engine/async/frame_scheduler.h"
#include "engine/async/spawn.h"

namespace velmora::phone::calls {
namespace {

using namespace std::chrono_literals;
// The constructor stores the layer under this key, of() looks it up and the destructor clears it,
// so all three must use the same key.
constexpr const char* kLayerKey = "velmora-call-layer";

}  // namespace

ReturnToCallBar::ReturnToCallBar(std::shared_ptr<const AppLocalizations> texts,
                                 std::function<void()> onReturn)
    : texts_(std::move(texts)) {
  theme::setCssClass(*this, "call-return");
  widgets::setAutomationId(*this, "call.returnToCall");
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_START);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_margin_start(12);
  row->set_margin_end(12);
  row->pack_start(*widgets::makeGlyph(widgets::Glyph::phone, 20), Gtk::PACK_SHRINK);
  auto* label = Gtk::make_managed<Gtk::Label>(texts_->prepaidReturnToCall());
  theme::applyTextRole(*label, theme::TextRole::labelLarge);
  row->pack_start(*label, Gtk::PACK_SHRINK);
  theme::applyTextRole(time_, theme::TextRole::labelLarge);
  theme::setCssClass(time_, theme::kTabularClass);
  // Keeps the show_all() below from revealing a label that has no text yet; from then on tick()
  // alone decides its visibility.
  time_.set_no_show_all(true);
  row->pack_start(time_, Gtk::PACK_SHRINK);
  add(*row);
  widgets::setAccessibleName(*this, texts_->prepaidReturnToCall());
  signal_clicked().connect(std::move(onReturn));
  show_all();
}

// Runs on every call state, so an unchanged start returns early: restarting the ticker each time
// would keep pushing its next tick back. A null start while one was set stops the ticker and hides
// the time.
void ReturnToCallBar::setCallStartedAt(std::optional<VoIPTimePoint> start) {
  if (start == start_ && (ticker_.running() || !start)) return;
  start_ = start;
  ticker_.stop();
  if (start_) ticker_.start(1s, [this] { tick(); });
  // Shows or hides the time at once instead of a second later.
  tick();
}

void ReturnToCallBar::tick() {
  const VoIPTimePoint now = std::chrono::system_clock::now();
  // A start still ahead, say by 3 s, keeps the time hidden while the ticker runs on; the first
  // tick at or after the start shows it.
  const bool shows = start_ && *start_ <= now;
  if (shows) time_.set_text(i18n::formatTimer(elapsedSince(*start_, now)));
  time_.set_visible(shows);
}

CallOverlay::CallOverlay(Gtk::Widget& content, engine::ProviderContainer& container,
                         std::shared_ptr<const AppLocalizations> texts, SoftphoneSource softphone)
    : content_(content),
      container_(container),
      texts_(std::move(texts)),
      softphone_(std::move(softphone)),
      bar_(texts_, [this] { container_.read(topUpOverCallProvider.notifier()).set(false); }) {
  // Stored as a CallOverlay pointer, because of() casts the untyped pointer straight back to that
  // type.
  g_object_set_data(G_OBJECT(gobj()), kLayerKey, this);
  add(content_);
  bar_.set_margin_top(12);
  bar_.set_margin_start(16);
  bar_.set_margin_end(16);
  // A show_all() on a parent must not reveal the bar; applyTopUp() decides when it shows.
  bar_.set_no_show_all(true);
  bar_.hide();
  add_overlay(bar_);
  signal_size_allocate().connect([this](Gtk::Allocation&) {
    if (waiting_) waiting_->place(adaptive::isCompact(*this));
  });
  // The waiting rings' banners stand where their slide has them.
  signal_get_child_position().connect(
      [this](Gtk::Widget* child, Gdk::Rectangle& where) {
        const auto* banner = dynamic_cast<const CallWaitingBanner*>(child);
        // Returning false leaves other overlay children, such as the bar, to the default placement
        // by alignment and margins.
        if (!banner) return false;
        where = banner->position(get_allocated_width());
        return true;
      },
      false);
  states_ = container_.listen(
      voipStateProvider, [this](const std::optional<VoIPState>&, const VoIPState& state) { apply(state); },
      true);
  topUp_ = container_.listen(topUpOverCallProvider,
                             [this](const std::optional<bool>&, const bool&) { applyTopUp(); });
}

CallOverlay::~CallOverlay() {
  // The toolkit may have finalised the widget first (a managed child of a destroyed parent).
  if (gobj()) g_object_set_data(G_OBJECT(gobj()), kLayerKey, nullptr);
}

// The search starts at the widget itself and climbs its parents, so the nearest enclosing layer
// wins.
CallOverlay* CallOverlay::of(const Gtk::Widget& widget) {
  for (GtkWidget* w = const_cast<GtkWidget*>(widget.gobj()); w; w = gtk_widget_get_parent(w))
    if (auto* layer = static_cast<CallOverlay*>(g_object_get_data(G_OBJECT(w), kLayerKey))) return layer;
  return nullptr;
}

// False while the user tops up, although the screen still exists then.
bool CallOverlay::callShown() const { return view_ && view_->get_child_visible(); }

void CallOverlay::addCallChild(Gtk::Widget& child) {
  add_overlay(child);
  child.show();
}

void CallOverlay::removeCallChild(Gtk::Widget& child) { Gtk::Container::remove(child); }

void CallOverlay::apply(const VoIPState& state) {
  const bool active = state.status != VoIPCallStatus::disconnected;
  if (active && !view_) {
    view_ = Gtk::manage(new ActiveCallView(container_, texts_, softphone_ ? softphone_() : nullptr));
    add_overlay(*view_);
    // Below the call's banners and the return bar.
    reorder_overlay(*view_, 0);
    view_->show();
    // The call may end before the frame is over, so the callback checks the layer, the screen and
    // its visibility again before moving the focus.
    engine::AliveToken::Weak alive = alive_.weak();
    engine::addPostFrameCallback([this, alive] {
      if (alive && view_ && view_->get_child_visible()) view_->focusMainAction();
    });
  } else if (!active && view_) {
    ActiveCallView* gone = view_;
    // Cleared before the removal, so that nothing run by it can reach the outgoing screen through
    // view_.
    view_ = nullptr;
    Gtk::Container::remove(*gone);
    delete gone;
    // A later call must not start hidden.
    engine::AliveToken::Weak alive = alive_.weak();
    engine::addPostFrameCallback([this, alive] {
      if (alive && !callActive_) container_.read(topUpOverCallProvider.notifier()).set(false);
    });
  }
  callActive_ = active;
  followWaitingRing(state);
  bar_.setCallStartedAt(active ? state.callStartTime : std::nullopt);
  applyTopUp();
}

// The call id decides whether a banner stays: a new state of ring A updates A's banner, ring B in
// its place swaps the banner at once, and no ring lets it slide out.
void CallOverlay::followWaitingRing(const VoIPState& state) {
  const std::optional<SecondaryIncomingCall>& ring = state.secondaryIncoming;
  if (waiting_ && (!ring || ring->callId != waiting_->callId())) {
    CallWaitingBanner* gone = waiting_;
    // Cleared before the old banner has left, so a ring that arrives during the slide gets a
    // banner of its own.
    waiting_ = nullptr;
    if (ring) {
      // Replaced by another call's ring: removed at once.
      Gtk::Container::remove(*gone);
      delete gone;
    } else {
      // Over: it leaves the way it came, then goes (after the turn: the end may come from its own button).
      gone->animateOut([this, gone, alive = alive_.weak()] {
        Glib::signal_idle().connect_once([this, gone, alive] {
          if (!alive) return;
          Gtk::Container::remove(*gone);
          delete gone;
        });
      });
    }
  }
  if (ring && !waiting_) {
    // Builds a button handler that asks for the softphone when pressed, not when the banner is
    // made, and does nothing if there is none.
    const auto act = [this](void (VoIPService::*action)()) {
      return [this, action] {
        if (const std::shared_ptr<VoIPService> voip = softphone_ ? softphone_() : nullptr)
          ((*voip).*action)();
      };
    };
    CallWaitingBanner::Actions actions{
        .decline = act(&VoIPService::declineSecondaryCall),
        .quiet = act(&VoIPService::quietSecondaryCall),
        .endAndAccept =
            [this] {
              if (const std::shared_ptr<VoIPService> voip = softphone_ ? softphone_() : nullptr)
                engine::spawn(voip->acceptSecondaryByEndingActive(), alive_, "accept the waiting call");
            },
    };
    waiting_ = Gtk::manage(new CallWaitingBanner(texts_, ring->callId, std::move(actions)));
    waiting_->place(adaptive::isCompact(*this));
    add_overlay(*waiting_);
    waiting_->show();
    waiting_->animateIn();
  }
  // A banner left at this point implies a ring, since the first block drops it otherwise; a new
  // banner gets its first state here too.
  if (waiting_) waiting_->follow(ring);
}

// With a call and no top-up, the screen shows and the content is blocked; with both, the content
// and the bar show; with no call, the content shows alone, even if the flag is still up.
void CallOverlay::applyTopUp() {
  const bool topUp = callActive_ && container_.read(topUpOverCallProvider);
  // Back from topping up: the call's main action takes the focus. Any other change of the call leaves the
  // focus where the user put it.
  const bool returning = view_ && !topUp && wasToppingUp_;
  wasToppingUp_ = view_ && topUp;
  // Child visibility unmaps the screen without destroying it, so it keeps its state for the
  // return.
  if (view_) view_->set_child_visible(!topUp);
  // The routes under a shown call are out of the keyboard's and the pointer's reach, and not shown to
  // assistive technology either: the call covers them whole.
  const bool covered = view_ && !topUp;
  content_.set_sensitive(!covered);
  content_.set_child_visible(!covered);
  bar_.set_visible(topUp);
  if (returning) {
    engine::AliveToken::Weak alive = alive_.weak();
    engine::addPostFrameCallback([this, alive] {
      if (alive && view_ && view_->get_child_visible()) view_->focusMainAction();
    });
  }
}

}  // namespace velmora::phone::calls
