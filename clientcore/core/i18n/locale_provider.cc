/*
 * Builds the notifier around its controller: the state is copied and the listener attached before
 * load(), so that what load() assigns reaches the provider.
 */
#include "clientcore/core/i18n/locale_provider.h"

#include <utility>

namespace velmora::i18n {

LocaleNotifier::LocaleNotifier(engine::Ref ref) : LocaleNotifier(ref, ref.read(localeDependenciesProvider)) {}

LocaleNotifier::LocaleNotifier(engine::Ref ref, std::shared_ptr<const LocaleDependencies> dependencies)
    : Notifier(std::move(ref), AppLocaleState{}), dependencies_(std::move(dependencies)) {
  // The controller gets a bare pointer to the preferences; dependencies_ keeps them alive.
  controller_ = std::make_unique<LocaleController>(dependencies_->preferences.get(), dependencies_->sources);
  setState(controller_->state());
  changes_ = controller_->listen([this](const AppLocaleState& next) { setState(next); });
  controller_->load();
}

}  // namespace velmora::i18n
