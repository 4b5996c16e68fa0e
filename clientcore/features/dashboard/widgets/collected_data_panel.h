#pragma once

// What the AI receptionist made of a call: InboundOutcomeBadge, a pill naming the outcome code ("Appointment
// booked", any unknown code "Other"), and InboundCollectedDataPanel, the "Captured details" card with the
// badge and the captured fields as labelled values in a fixed order (caller name, callback number, service,
// appointment time, message, urgency, then the rest). Values from the service are shown as plain text.

#include <gtkmm/box.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::conversations {

using CollectedData = std::vector<std::pair<std::string, std::string>>;

// The entries of an object whose value is not null, as texts in the object's order; nothing for any other
// value.
CollectedData parseCollectedData(const nlohmann::json& value);
// The fields the panel shows, in its order, with their labels and shown values.
std::vector<std::pair<std::string, std::string>> capturedFields(const AppLocalizations& texts,
                                                                const CollectedData& data);

class InboundOutcomeBadge : public Gtk::Box {
 public:
  InboundOutcomeBadge(const AppLocalizations& texts, const std::string& outcome);
};

class InboundCollectedDataPanel : public Gtk::Box {
 public:
  InboundCollectedDataPanel(const AppLocalizations& texts, const std::string& outcome,
                            const CollectedData& data);
};

}  // namespace velmora::conversations
