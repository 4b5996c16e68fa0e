/*
 * Builds the checklist as five rows and switches each between its met and unmet look. show() pairs
 * the validation flags with rows_ by position and passes each pair to showRule(), which sets the
 * icons, the label's style class and the row's own state. PasswordRuleRow keeps that state for
 * assistive technology through a custom ATK type: ruleRowClassInit() ties the type to the row's
 * widget class, and ruleStateSet() reads met() back on each query. The constructor ends with
 * show(), so icons, colours and states agree from the start.
 */
#include "clientcore/core/views/password_requirements.h"

#include <atk/atk.h>
#include <glibmm/extraclassinit.h>
#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <string>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/glyph.h"

namespace velmora::widgets {
namespace {

constexpr int kIconSize = 16;

// One rule of the checklist. Assistive technology meets it as a single read-only check box named after the
// rule, checked while the rule is met: its accessible reports the state whenever it is asked (a reader that
// comes to the row later reads the same as one that heard the change) and announces each change. The row
// takes no focus, so the checklist adds no Tab stop; the icons and the label inside are not nodes of their
// own, as the row's name already says the rule.
class PasswordRuleRow final : public Glib::ExtraClassInit, public Gtk::Box {
 public:
  PasswordRuleRow();

  bool met() const { return met_; }
  // met_ is stored before the notification, so a listener that queries the state set while
  // handling it already reads the new value. A new row holds false, so a first setMet(false) is
  // silent.
  void setMet(bool met) {
    const bool changed = met != met_;
    met_ = met;
    if (changed)
      atk_object_notify_state_change(gtk_widget_get_accessible(GTK_WIDGET(gobj())), ATK_STATE_CHECKED, met);
  }

 private:
  bool met_ = false;
};

// GObject needs the parent struct as the first member, because instances are cast between the two
// types. No field is added, as the checked state stays in the C++ row.
struct RuleAccessible {
  GtkContainerAccessible parent;
};
struct RuleAccessibleClass {
  GtkContainerAccessibleClass parent_class;
};

AtkStateSet* ruleStateSet(AtkObject* accessible) {
  // The parent is looked up from the instance's own class, which holds only while no type derives
  // from this one: in a subclass the lookup would lead back to this function and recurse.
  auto* parentClass = ATK_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(accessible)));
  AtkStateSet* states = parentClass->ref_state_set(accessible);
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible));
  // The widget is null once the row is destroyed while something still holds its accessible; the
  // parent's states are then returned alone.
  auto* row = widget ? dynamic_cast<PasswordRuleRow*>(Glib::wrap(widget)) : nullptr;
  if (!row) return states;
  atk_state_set_add_state(states, ATK_STATE_CHECKABLE);
  atk_state_set_add_state(states, ATK_STATE_READ_ONLY);
  if (row->met()) atk_state_set_add_state(states, ATK_STATE_CHECKED);
  return states;
}

gint noChildren(AtkObject*) { return 0; }
AtkObject* noChild(AtkObject*, gint) { return nullptr; }
// The container accessible would announce the row's icons and label as children; the row has none.
gint ignoreWidgetChange(GtkContainer*, GtkWidget*, gpointer) { return 1; }

void ruleAccessibleClassInit(gpointer klass, gpointer) {
  auto* containerClass = GTK_CONTAINER_ACCESSIBLE_CLASS(klass);
  containerClass->add_gtk = ignoreWidgetChange;
  containerClass->remove_gtk = ignoreWidgetChange;
  auto* atkClass = ATK_OBJECT_CLASS(klass);
  atkClass->ref_state_set = ruleStateSet;
  atkClass->get_n_children = noChildren;
  atkClass->ref_child = noChild;
}

// The static local registers the type once, on the first call, since GObject refuses a second
// registration under the same name.
GType ruleAccessibleType() {
  static const GType type = [] {
    const GTypeInfo info{sizeof(RuleAccessibleClass),
                         nullptr,
                         nullptr,
                         ruleAccessibleClassInit,
                         nullptr,
                         nullptr,
                         sizeof(RuleAccessible),
                         0,
                         nullptr,
                         nullptr};
    return g_type_register_static(GTK_TYPE_CONTAINER_ACCESSIBLE, "VelmoraPasswordRuleAccessible", &info,
                                  static_cast<GTypeFlags>(0));
  }();
  return type;
}

void ruleRowClassInit(void* klass, void*) {
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), ruleAccessibleType());
}

// The type name gives the row a GType of its own, so its class init leaves other boxes alone.
// Glib::ExtraClassInit has to stand before Gtk::Box in the base list: the init function must be
// known when the box base creates the GObject.
PasswordRuleRow::PasswordRuleRow()
    : Glib::ObjectBase("VelmoraPasswordRuleRow"),
      Glib::ExtraClassInit(ruleRowClassInit),
      Gtk::Box(Gtk::ORIENTATION_HORIZONTAL) {
  set_can_focus(false);
  atk_object_set_role(gtk_widget_get_accessible(GTK_WIDGET(gobj())), ATK_ROLE_CHECK_BOX);
}

}  // namespace

PasswordRequirements::PasswordRequirements(const AppLocalizations& texts, PasswordValidation validation)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  set_spacing(6);
  // The order must match the flags in show(), as index i is the only link between a label and its
  // result.
  const std::array<std::string, kRuleCount> labels = {
      texts.authPasswordRuleMinLength(), texts.authPasswordRuleUppercase(), texts.authPasswordRuleLowercase(),
      texts.authPasswordRuleDigit(), texts.authPasswordRuleSpecialChar()};
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    Rule& rule = rows_[i];
    auto* row = Gtk::make_managed<PasswordRuleRow>();
    rule.row = row;
    rule.row->set_spacing(8);
    rule.icons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
    Gtk::Image* met = makeGlyph(Glyph::checkCircle, kIconSize);
    met->get_style_context()->add_class(std::string(theme::css::kSuccessText));
    Gtk::Image* unmet = makeGlyph(Glyph::close, kIconSize);
    unmet->get_style_context()->add_class(std::string(theme::css::kTextTertiary));
    rule.metIcon = met;
    rule.unmetIcon = unmet;
    rule.icons->pack_start(*met, Gtk::PACK_SHRINK);
    rule.icons->pack_start(*unmet, Gtk::PACK_SHRINK);
    // Keeps a show_all() on a parent from revealing both icons at once; only showRule() decides
    // which one is visible.
    met->set_no_show_all(true);
    unmet->set_no_show_all(true);
    hideFromAssistiveTechnology(*rule.icons);
    rule.label = Gtk::make_managed<Gtk::Label>(labels[i]);
    rule.label->set_xalign(0.0F);
    rule.label->set_line_wrap(true);
    theme::applyTextRole(*rule.label, theme::TextRole::bodySmall);
    rule.row->pack_start(*rule.icons, Gtk::PACK_SHRINK);
    rule.row->pack_start(*rule.label, Gtk::PACK_EXPAND_WIDGET);
    setAccessibleName(*rule.row, labels[i]);
    pack_start(*rule.row, Gtk::PACK_SHRINK);
  }
  show(validation);
}

void PasswordRequirements::show(const PasswordValidation& validation) {
  // With only the lowercase flag set this is {false, false, true, false, false}, so the third row
  // alone turns met.
  const std::array<bool, kRuleCount> flags = {validation.minLength, validation.uppercase,
                                              validation.lowercase, validation.digit, validation.symbol};
  for (std::size_t i = 0; i < rows_.size(); ++i) showRule(rows_[i], flags[i]);
}

void PasswordRequirements::showRule(Rule& rule, bool met) {
  rule.met = met;
  rule.metIcon->set_visible(met);
  rule.unmetIcon->set_visible(!met);
  auto style = rule.label->get_style_context();
  // The opposite class goes first so that the two colours never stay on the label together; on the
  // first call there is nothing to remove, which is harmless.
  style->remove_class(std::string(met ? theme::css::kTextSecondary : theme::css::kTextPrimary));
  style->add_class(std::string(met ? theme::css::kTextPrimary : theme::css::kTextSecondary));
  // The header knows the row only as a Gtk::Box; the cast holds because the constructor stores
  // nothing but PasswordRuleRow here.
  static_cast<PasswordRuleRow*>(rule.row)->setMet(met);
}

}  // namespace velmora::widgets
