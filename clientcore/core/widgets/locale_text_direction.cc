#include "clientcore/core/widgets/locale_text_direction.h"

#include <gtkmm/widget.h>

#include <optional>

#include "clientcore/core/i18n/locale_provider.h"
#include "clientcore/core/i18n/text_direction.h"
#include "engine/state/providers.h"

namespace velmora::widgets {

namespace {

void applyDirection(bool rightToLeft) {
  Gtk::Widget::set_default_direction(rightToLeft ? Gtk::TEXT_DIR_RTL : Gtk::TEXT_DIR_LTR);
}

}  // namespace

void applyTextDirection(const i18n::Locale& locale) { applyDirection(i18n::isRightToLeft(locale)); }

engine::Subscription followScreenLocaleDirection(engine::ProviderContainer& container) {
  // Only a change of direction reaches GTK: switching between two left-to-right languages relays out
  // nothing.
  return container.listen(
      i18n::screenLocaleProvider.select(
          [](const i18n::Locale& locale) { return i18n::isRightToLeft(locale); }),
      [](const std::optional<bool>&, const bool& rightToLeft) { applyDirection(rightToLeft); },
      /*fireImmediately=*/true);
}

}  // namespace velmora::widgets
