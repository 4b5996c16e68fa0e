#include "clientcore/features/numbers/widgets/number_keep_sheet.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/label_fit.h"
#include "clientcore/core/widgets/text_label.h"

namespace velmora::numbers {

namespace {

Gtk::Label* bodyText(const std::string& text) {
  return widgets::makeTextLabel(text, {.role = theme::TextRole::bodyMedium});
}

// The sheet's content: the rows, the selection in the order of ticking, and the confirm button.
class NumberKeepView : public Gtk::Box {
 public:
  NumberKeepView(const AppLocalizations& texts, std::vector<NumberKeepCandidate> candidates,
                 std::int64_t keep, engine::DialogHandle handle)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
        candidates_(std::move(candidates)),
        target_(numberKeepTarget(keep, candidates_.size())),
        handle_(std::move(handle)) {
    set_margin_start(16);
    set_margin_end(16);
    set_margin_bottom(16);
    widgets::setAutomationId(*this, "billing.keep_numbers");
    if (keep > 0 && candidates_.empty()) {
      pack_start(*bodyText(texts.planChangeKeepNumbersLoadFailed()), Gtk::PACK_SHRINK);
      show_all();
      return;
    }
    if (keep <= 0) {
      pack_start(*bodyText(texts.planChangeKeepNoneBody()), Gtk::PACK_SHRINK);
      auto* next = Gtk::make_managed<Gtk::Button>(texts.commonContinue());
      next->get_style_context()->add_class(std::string(theme::css::kFilledButton));
      widgets::setAutomationId(*next, "billing.keep_numbers.confirm");
      next->signal_clicked().connect([this] { handle_.close(std::vector<std::string>{}); });
      pack_start(*next, Gtk::PACK_SHRINK);
      show_all();
      return;
    }
    pack_start(*bodyText(texts.planChangeKeepNumbersBody(keep)), Gtk::PACK_SHRINK);
    std::vector<Gtk::Widget*> rows;
    for (const NumberKeepCandidate& candidate : candidates_) {
      auto* check = Gtk::make_managed<Gtk::CheckButton>();
      auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      auto* phone = Gtk::make_managed<Gtk::Label>(PhoneNumberService::formatForDisplay(candidate.phone));
      phone->set_direction(Gtk::TEXT_DIR_LTR);
      phone->set_halign(Gtk::ALIGN_START);
      theme::applyTextRole(*phone, theme::TextRole::bodyLarge);
      column->pack_start(*phone, Gtk::PACK_SHRINK);
      if (!candidate.label.empty()) {
        auto* label = Gtk::make_managed<Gtk::Label>(candidate.label);
        label->set_xalign(0);
        label->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
        theme::applyTextRole(*label, theme::TextRole::bodySmall);
        column->pack_start(*label, Gtk::PACK_SHRINK);
      }
      check->add(*column);
      check->set_margin_start(12);
      check->set_margin_end(12);
      check->set_margin_top(8);
      check->set_margin_bottom(8);
      widgets::setAutomationId(*check, "keep-" + candidate.id);
      widgets::setAccessibleName(*check, PhoneNumberService::formatForDisplay(candidate.phone));
      const std::string id = candidate.id;
      check->signal_toggled().connect([this, check, id] { toggled(*check, id); });
      checks_.push_back(check);
      rows.push_back(check);
    }
    auto* card = Gtk::make_managed<widgets::AppGroupedCard>(rows, 12);
    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroll->set_propagate_natural_height(true);
    scroll->set_max_content_height(360);
    scroll->add(*card);
    pack_start(*scroll, Gtk::PACK_SHRINK);
    confirm_ = Gtk::make_managed<Gtk::Button>(texts.planChangeKeepNumbersConfirm(target_));
    confirm_->get_style_context()->add_class(std::string(theme::css::kFilledButton));
    widgets::setAutomationId(*confirm_, "billing.keep_numbers.confirm");
    confirm_->signal_clicked().connect([this] { finish(); });
    pack_start(*confirm_, Gtk::PACK_SHRINK);
    show_all();
    update();
  }

 private:
  void toggled(Gtk::CheckButton& check, const std::string& id) {
    if (check.get_active()) {
      selected_.insert(id);
    } else {
      selected_.erase(id);
    }
    update();
  }

  void update() {
    const bool full = static_cast<std::int64_t>(selected_.size()) >= target_;
    for (std::size_t i = 0; i < checks_.size(); ++i) {
      checks_[i]->set_sensitive(checks_[i]->get_active() || !full);
    }
    if (confirm_)
      confirm_->set_sensitive(target_ > 0 && static_cast<std::int64_t>(selected_.size()) == target_);
  }

  void finish() {
    std::vector<std::string> chosen;
    for (const NumberKeepCandidate& candidate : candidates_) {
      if (selected_.count(candidate.id)) chosen.push_back(candidate.id);
    }
    handle_.close(std::move(chosen));
  }

  std::vector<NumberKeepCandidate> candidates_;
  std::int64_t target_;
  engine::DialogHandle handle_;
  std::set<std::string> selected_;
  std::vector<Gtk::CheckButton*> checks_;
  Gtk::Button* confirm_ = nullptr;
};

}  // namespace

std::int64_t numberKeepTarget(std::int64_t keep, std::size_t candidates) {
  return std::clamp<std::int64_t>(keep, 0, static_cast<std::int64_t>(candidates));
}

engine::Task<std::optional<std::vector<std::string>>> showNumberKeepSheet(
    const widgets::ModalContext& modal, std::vector<NumberKeepCandidate> candidates, std::int64_t keep) {
  std::shared_ptr<const AppLocalizations> texts = modal.texts;
  return widgets::showAppBottomSheet<std::vector<std::string>>(
      modal,
      [texts, candidates = std::move(candidates), keep](engine::DialogHandle handle) -> Gtk::Widget* {
        return new NumberKeepView(*texts, candidates, keep, std::move(handle));
      },
      {.title = texts->planChangeKeepNumbersTitle()});
}

widgets::NumberKeepChooser numberKeepChooser() {
  return [](const widgets::ModalContext& modal, std::vector<NumberKeepCandidate> candidates,
            std::optional<std::int64_t> keep) {
    const std::int64_t count = keep.value_or(static_cast<std::int64_t>(candidates.size()));
    return showNumberKeepSheet(modal, std::move(candidates), count);
  };
}

}  // namespace velmora::numbers
