#pragma once

// The views of the usage history (historyProvider): one row per event, the history card of the profile's
// overview, the history page of the compact profile (a filter button over the paged list), the filter sheet,
// the full-history sheet and the detail sheet of one row.
//
//   auto* card = Gtk::make_managed<UsageHistorySection>(texts, container, modal);   // the overview's part
//   auto* page = Gtk::make_managed<UsageHistoryPage>(texts, container, modal);      // the compact tab
//
// Rows show the HistoryRow's type, description, date and credits; a row dated this year shows no year. A row
// opens its detail sheet when it reads as a history record; one that does not is logged and opens nothing.

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/grouped_card_row.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/core/widgets/page_rows.h"
#include "clientcore/core/widgets/paginated_list_view.h"
#include "clientcore/core/widgets/theme_color.h"
#include "clientcore/features/profile/state/usage_history_notifier.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::profile {

struct HistoryVisual {
  widgets::Glyph glyph;
  std::optional<widgets::ThemeColor> color;  // none: the secondary text colour
};
HistoryVisual historyTypeVisual(std::string_view type);

// The row's subtitle: the type's label, and its date when it has one that reads.
std::string historyRowSubtitle(const AppLocalizations& texts, const HistoryRow& row,
                               std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// One history row (a list tile); `onTap` opens its detail.
Gtk::Widget* makeHistoryRow(const AppLocalizations& texts, const HistoryRow& row,
                            std::function<void()> onTap);

// The filter sheet: every type and "All types"; choosing one sets the history's filter.
engine::Task<void> showHistoryFilterSheet(widgets::ModalContext modal, engine::ProviderContainer& container);
// The detail sheet of one row; nothing opens for a row that does not read.
engine::Task<void> showHistoryDetailSheet(widgets::ModalContext modal, HistoryRow row);
// The full history in a sheet with its filter; closing it clears a filter that was set.
engine::Task<void> showFullHistorySheet(widgets::ModalContext modal, engine::ProviderContainer& container);

// The "Usage history" section of the overview: its header (with the full-history button) and the card.
// `placeholder` shows the skeleton card and no button. The card's rows are built as the page's view comes
// near them, and a change (a next page) builds only the rows it changes.
class UsageHistorySection : public Gtk::Box {
 public:
  // Without `header`, the card alone (the full-history sheet), which loads the next page as the end of the
  // scrolling area around it comes near.
  UsageHistorySection(std::shared_ptr<const AppLocalizations> texts, engine::ProviderContainer& container,
                      widgets::ModalContext modal, bool placeholder = false, bool header = true);
  ~UsageHistorySection() override { scrolled_.disconnect(); }

  // How many rows, whether more can load and whether a page is on its way: for the scroll view around it.
  std::function<void(const HistoryState&)> onState;

 private:
  void render(const HistoryState& state);
  // What a row of the card shows: a failure above the rows, one history row, the footer of the next page.
  struct RowLook {
    std::string key;
    std::optional<HistoryRow> item;
    std::exception_ptr error;
    bool loading = false;
    bool operator==(const RowLook&) const = default;
  };
  Gtk::Widget* cardRow(std::size_t index);
  // Event rows of one kind hand their widgets on to each other (widgets::PageRows::setRecycling).
  std::string rowKind(std::size_t index) const;
  bool rebindRow(Gtk::Widget& row, std::size_t index);

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  widgets::ModalContext modal_;
  engine::Ref ref_;
  Gtk::Box card_{Gtk::ORIENTATION_VERTICAL};
  widgets::PageRows rows_{[this](std::size_t index) { return cardRow(index); }};
  Gtk::Box states_{Gtk::ORIENTATION_VERTICAL};
  std::vector<std::pair<RowLook, widgets::GroupedPlace>> shown_;
  sigc::connection scrolled_;
  engine::AliveToken alive_;
};

// The full list of the history, paged, with its empty, error and loading views.
class UsageHistoryList : public Gtk::Box {
 public:
  UsageHistoryList(std::shared_ptr<const AppLocalizations> texts, engine::ProviderContainer& container,
                   widgets::ModalContext modal, widgets::Insets padding = {});

  widgets::PaginatedListView& list() { return *list_; }

 private:
  void render(const HistoryState& state);

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  widgets::ModalContext modal_;
  engine::Ref ref_;
  HistoryState state_;
  bool replaced_ = false;
  widgets::PaginatedListView* list_ = nullptr;
  Gtk::Box* errorBox_ = nullptr;
  engine::AliveToken alive_;
};

// The compact profile's history tab: the filter button over the full list.
class UsageHistoryPage : public Gtk::Box {
 public:
  UsageHistoryPage(std::shared_ptr<const AppLocalizations> texts, engine::ProviderContainer& container,
                   widgets::ModalContext modal, bool placeholder = false);

  Gtk::Button& filterButton() { return filter_; }

 private:
  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  widgets::ModalContext modal_;
  engine::Ref ref_;
  Gtk::Button filter_;
  engine::AliveToken alive_;
};

}  // namespace velmora::profile
