#include "engine/async/task.h"

#include <glib.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/async/alive_token.h"

namespace velmora::engine {
namespace detail {

std::shared_ptr<TaskContext> TaskContext::makeChild(const std::shared_ptr<TaskContext>& parent) {
  auto child = std::make_shared<TaskContext>();
  child->parent_ = parent;
  if (parent->ownerGone_) {
    child->ownerGone_ = true;
    child->cancel_.cancel();
    return child;
  }
  if (parent->cancel_.isCancelled()) {
    child->cancel_.cancel();
  } else {
    std::weak_ptr<TaskContext> weak = child;
    child->parentCancel_ = parent->cancel_.onCancel([weak] {
      if (auto self = weak.lock()) self->cancel_.cancel();
    });
  }
  std::erase_if(parent->children_, [](const auto& entry) { return entry.expired(); });
  parent->children_.push_back(child);
  return child;
}

void TaskContext::endOwner() noexcept {
  if (ownerGone_) return;
  // The whole subtree is marked before any token fires: a cancel callback that resumes a coroutine inline
  // must already find every ResumePoint of the subtree inert.
  std::vector<std::shared_ptr<TaskContext>> subtree;
  markGone(subtree);
  for (const auto& context : subtree) context->cancel_.cancel();
  // Destroyed now, while the owner is still whole. A chain on the stack is destroyed by its resume() once it
  // has suspended.
  for (const auto& context : subtree) {
    if (context->running_ == 0) context->destroyRoot();
  }
}

void TaskContext::markGone(std::vector<std::shared_ptr<TaskContext>>& subtree) {
  if (ownerGone_) return;
  ownerGone_ = true;
  subtree.push_back(shared_from_this());
  for (const auto& weak : children_) {
    if (auto child = weak.lock()) child->markGone(subtree);
  }
}

void TaskContext::follow(const CancelToken& token) {
  if (token.isCancelled()) {
    cancel_.cancel();
    return;
  }
  std::weak_ptr<TaskContext> weak = weak_from_this();
  followed_.push_back(token.onCancel([weak] {
    if (auto self = weak.lock()) self->cancel_.cancel();
  }));
}

bool TaskContext::isBoundTo(const std::weak_ptr<OwnerState>& owner) const {
  for (const TaskContext* at = this; at != nullptr; at = at->parent_.get()) {
    const auto& bound = at->boundOwner_;
    // Compared as pointers to one control block, which works for expired pointers too.
    if (!bound.owner_before(owner) && !owner.owner_before(bound) && !owner.expired()) return true;
  }
  return false;
}

void TaskContext::resume(std::coroutine_handle<> handle) {
  if (ownerGone_) {
    // Only a chain that never started can still have frames here; nobody else touches them.
    if (running_ == 0) destroyRoot();
    return;
  }
  ++running_;
  handle.resume();
  --running_;
  // The owner went while the chain ran: it has suspended or ended now, so what is left of it can go.
  if (ownerGone_ && running_ == 0) destroyRoot();
}

bool adoptBound(const std::weak_ptr<OwnerState>& owner, const std::shared_ptr<TaskContext>& context) {
  auto state = owner.lock();
  if (!state || !state->alive()) return false;
  context->bindTo(owner);
  state->adopt(context);
  return true;
}

void TaskContext::destroyRoot() noexcept {
  auto root = std::exchange(root_, {});
  if (root) root.destroy();
}

}  // namespace detail
}  // namespace velmora::engine

namespace velmora::engine {

void ResumePoint::resume() {
  auto handle = std::exchange(handle_, {});
  auto context = std::move(context_);
  if (!handle) return;
  if (context) {
    context->resume(handle);
  } else {
    handle.resume();
  }
}

void ResumePoint::resumeLater() {
  auto* moved = new ResumePoint(std::move(*this));
  handle_ = {};
  context_.reset();
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        static_cast<ResumePoint*>(data)->resume();
        return G_SOURCE_REMOVE;
      },
      moved, [](gpointer data) { delete static_cast<ResumePoint*>(data); });
}

const CancelToken& ResumePoint::cancelToken() const {
  static const CancelToken never;
  return context_ ? context_->cancelToken() : never;
}

}  // namespace velmora::engine
