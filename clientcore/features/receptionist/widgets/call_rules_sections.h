#pragma once

// The receptionist editor's sections of how calls go: the answers it knows (KnowledgeSection, rows made
// anew after one is added or removed), who it answers (RoutingSection, made anew when the mode changes, as
// each mode has fields of its own), its limits, when it hands over (EscalationSection), and the tools it may
// use (ToolsSection: the built-in tools and the connected tools' tile, which opens the picker).

#include <gtkmm/box.h>

#include <functional>

#include "clientcore/features/receptionist/widgets/inbound_agent_form.h"

namespace velmora::widgets {
class IntegrationToolsTile;
}  // namespace velmora::widgets

namespace velmora::receptionist {

class KnowledgeSection : public Gtk::Box, private FormPart {
 public:
  explicit KnowledgeSection(InboundAgentForm& form);
  void render();

 private:
  Gtk::Box* knowledgeRows_ = nullptr;
};

class RoutingSection : public Gtk::Box, private FormPart {
 public:
  explicit RoutingSection(InboundAgentForm& form);
  void render();

 private:
  // How calls are routed; a change makes the section anew.
  Gtk::Widget* modeChoice(const InboundAgentRouting& routing);
};

class LimitsSection : public Gtk::Box, private FormPart {
 public:
  explicit LimitsSection(InboundAgentForm& form);
};

class EscalationSection : public Gtk::Box, private FormPart {
 public:
  explicit EscalationSection(InboundAgentForm& form);
};

class ToolsSection : public Gtk::Box, private FormPart {
 public:
  ToolsSection(InboundAgentForm& form, std::function<void()> onOpenPicker);
  // The connected tools' tile, which takes the focus back when the picker closes.
  widgets::IntegrationToolsTile* tile() const { return tile_; }

 private:
  std::function<void()> onOpenPicker_;
  widgets::IntegrationToolsTile* tile_ = nullptr;
};

}  // namespace velmora::receptionist
