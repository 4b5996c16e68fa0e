#pragma once

// What the AI receptionist made of a call: InboundOutcomeBadge, a pill naming the outcome code ("Appointment
// booked", any unknown code "Other"), and InboundCollectedDataPanel, the "Captured details" card with the
// badge and the captured fields as labelled values in a fixed order (caller name, callback number, service,
// appointment time, message, urgency, then the rest). Values from the service are shown as plain text.

#include <gtkmm/box.h>

#include <string>
#include <utility>
#include <vector>

#include "clientcore/features/conversations/records/conversation_detail.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"

namespace velmora::conversations {

// The fields the panel shows, in its order, with their labels and shown values.
std::vector<std::pair<std::string, std::string>> capturedFields(const AppLocalizations& texts,
                                                                const CollectedData& data);

// The panel of an AI receptionist's call that has an outcome or captured fields; nothing for another.
Gtk::Widget* collectedDataPanelFor(const AppLocalizations& texts, const ConversationDetail& record);

class InboundOutcomeBadge : public Gtk::Box {
 public:
  InboundOutcomeBadge(const AppLocalizations& texts, const std::string& outcome);
};

// The fields stand in two columns (labels, then values) while the panel is at least 360 px wide and its text
// is scaled by at most 1.3; narrower or with larger text each label stands above its value, and the pair is
// one item for assistive technology.
class InboundCollectedDataPanel : public Gtk::Box {
 public:
  static constexpr int kColumnsFrom = 360;
  static constexpr double kColumnsUpToTextScale = 1.3;

  InboundCollectedDataPanel(const AppLocalizations& texts, const std::string& outcome,
                            const CollectedData& data);

  // Whether the fields are laid label above value now.
  bool stacked() const { return stacked_; }

 private:
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void relayOut(int width);
  void layFields();

  std::vector<std::pair<std::string, std::string>> fields_;
  Gtk::Box* fieldsBox_ = nullptr;
  bool stacked_ = false;
  int labelColumn_ = 0;
  engine::AliveToken alive_;
};

}  // namespace velmora::conversations
