#include "engine/state/provider_base.h"

#include <glib.h>

namespace velmora::engine {

void ProviderBase::release() const {
  if (--holders_ == 0 && family_ != nullptr) family_->memberReleased(*this);
}

FamilyBase::~FamilyBase() {
  if (sweepSource_ != 0) g_source_remove(sweepSource_);
}

void FamilyBase::asked(const ProviderBase& member) const {
  if (!isAutoDispose()) return;
  member.askedInTurn_ = turn_;
  // Made or asked for and not (yet) used: it goes at a later sweep unless an element comes to hold it.
  if (member.holders_ == 0) queueSweep(member);
}

void FamilyBase::memberReleased(const ProviderBase& member) const {
  if (isAutoDispose()) queueSweep(member);
}

void FamilyBase::queueSweep(const ProviderBase& member) const {
  if (!member.sweepQueued_) {
    member.sweepQueued_ = true;
    candidates_.push_back(&member);
  }
  if (sweepSource_ != 0) return;
  // At idle priority, after the turns of the containers (default priority) that release elements.
  sweepSource_ = g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        static_cast<const FamilyBase*>(data)->sweep();
        return G_SOURCE_REMOVE;
      },
      const_cast<FamilyBase*>(this), nullptr);
}

void FamilyBase::sweep() const {
  sweepSource_ = 0;
  const std::uint64_t ending = turn_++;
  auto candidates = std::exchange(candidates_, {});
  for (const ProviderBase* member : candidates) {
    member->sweepQueued_ = false;
    // In use again: its last holder queues it anew when it goes.
    if (member->holders_ > 0) continue;
    if (member->askedInTurn_ == ending) {
      queueSweep(*member);
      continue;
    }
    eraseMember(*member);
  }
}

}  // namespace velmora::engine
