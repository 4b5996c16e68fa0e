/*
 * Shows one load as a box that is rebuilt for each phase. load() takes a ticket, shows the ring
 * and spawns run(), which awaits the loader, sets the phase and calls render(); the retry button
 * leads back to load(). render() derives the children, the tile list and the retry pointer from
 * the phase, so the phase must be set before it is called.
 */
#include "clientcore/core/views/tool_found_items.h"

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/tool_item_tile.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/column_start_button.h"
#include "engine/async/errors.h"
#include "engine/async/idle.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::widgets {

using theme::TextRole;
namespace css = theme::css;

namespace {

// Texts of the sheet line up with the tiles' titles.
void indent(Gtk::Widget& text) {
  text.set_margin_start(16);
  text.set_margin_end(16);
}

}  // namespace

ToolFoundItems::ToolFoundItems(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts,
                               ToolItemNavigation navigation, std::string entity,
                               std::vector<std::string> ids, ToolItemsLoader loader)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      ref_(ref),
      texts_(std::move(texts)),
      navigation_(std::move(navigation)),
      loader_(std::move(loader)) {
  set_hexpand(true);
  set_margin_start(8);
  set_margin_end(8);
  set_margin_bottom(16);
  // The default loader captures the entity and ids by value, because a retry calls it long after
  // the constructor's parameters are gone. With a loader from the caller, neither the API client
  // nor the ids are used.
  if (!loader_) {
    std::shared_ptr<ApiClient> api = ref_.read(apiClientProvider);
    loader_ = [api, entity, ids] { return loadToolItems(api, entity, ids); };
  }
  load();
}

void ToolFoundItems::load() {
  // The ticket is taken before anything is shown, so a run still waiting from an earlier load
  // finds its own ticket stale and leaves the new ring alone.
  const engine::LatestWins::Ticket ticket = loads_.begin();
  phase_ = Phase::loading;
  render(nullptr);
  engine::spawn(run(ticket), alive_, "tool items");
}

engine::Task<void> ToolFoundItems::run(engine::LatestWins::Ticket ticket) {
  // This copy lives in the coroutine's frame, so a task that refers to the loader's captures finds
  // them until the load has ended.
  const ToolItemsLoader loader = loader_;
  engine::Task<std::vector<std::optional<ToolItem>>> request = loader();
  const engine::JobOutcome<std::vector<std::optional<ToolItem>>> items =
      co_await engine::settle(std::move(request));
  // Logging comes before the ticket check, so a failed load that was replaced meanwhile still
  // leaves its line.
  if (items.failed()) {
    devWarn("The items of a tool activity could not be loaded", "ToolItems", nullptr,
            engine::describeException(items.error()));
  }
  // A retry meanwhile holds the load on show.
  if (!ticket.current()) co_return;
  phase_ = items.failed() ? Phase::failed : Phase::loaded;
  render(items.failed() ? nullptr : &items.value());
}

// The items are null except in the loaded phase, the one branch that dereferences them. The
// pointer is used during the call only, as each tile takes its own copy.
void ToolFoundItems::render(const std::vector<std::optional<ToolItem>>* items) {
  widgets::clear(*this);
  // These pointers refer to widgets inside the box that was just cleared, so they are reset before
  // the new phase fills them.
  tiles_.clear();
  retry_ = nullptr;
  switch (phase_) {
    case Phase::loading: {
      Gtk::Spinner* ring = makeProgressRing(24);
      ring->set_margin_top(24);
      ring->set_margin_bottom(24);
      pack_start(*ring, Gtk::PACK_SHRINK);
      break;
    }
    case Phase::failed: {
      Gtk::Label* text =
          makeDomainLabel(texts_->transcriptToolOpenFailed(), TextRole::bodyMedium, css::kTextSecondary);
      indent(*text);
      markLiveRegion(*text);
      pack_start(*text, Gtk::PACK_SHRINK);
      retry_ = Gtk::make_managed<Gtk::Button>(texts_->commonRetry());
      theme::setCssClass(*retry_, css::kTextButton);
      setAccessibleName(*retry_, texts_->commonRetry());
      // The press rebuilds the sheet and with it this button: the retry runs once the press is over.
      retry_->signal_clicked().connect([this] {
        // The sheet may close before the idle callback runs, so the weak token is asked before
        // this object is touched.
        engine::runWhenIdle([this, alive = alive_.weak()] {
          if (alive.alive()) load();
        });
      });
      // Its label starts where the text above it starts.
      auto* holder = Gtk::make_managed<ColumnStartButton>(*retry_);
      indent(*holder);
      pack_start(*holder, Gtk::PACK_SHRINK);
      break;
    }
    case Phase::loaded: {
      for (const std::optional<ToolItem>& item : *items) {
        // An id whose item is gone has an empty entry: of three entries with the second empty, two
        // tiles appear, in order. If every entry is empty, or there are none, the text below takes
        // their place.
        if (!item) continue;
        auto* tile = Gtk::make_managed<ToolItemTile>(ref_, texts_, navigation_, *item);
        tiles_.push_back(tile);
        pack_start(*tile, Gtk::PACK_SHRINK);
      }
      if (tiles_.empty()) {
        Gtk::Label* gone =
            makeDomainLabel(texts_->transcriptToolItemGone(), TextRole::bodyMedium, css::kTextSecondary);
        indent(*gone);
        pack_start(*gone, Gtk::PACK_SHRINK);
      }
      break;
    }
  }
  show_all();
}

}  // namespace velmora::widgets
