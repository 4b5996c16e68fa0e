#include "engine/async/task.h"

#include <glib.h>

#include <memory>
#include <utility>
#include <vector>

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

void TaskContext::endOwner() {
  if (ownerGone_) return;
  // The whole subtree is marked before any token fires: a cancel callback that resumes a coroutine inline
  // must already find every ResumePoint of the subtree inert.
  std::vector<std::shared_ptr<TaskContext>> subtree;
  markGone(subtree);
  for (const auto& context : subtree) context->cancel_.cancel();
  for (const auto& context : subtree) context->scheduleTeardown();
}

void TaskContext::markGone(std::vector<std::shared_ptr<TaskContext>>& subtree) {
  if (ownerGone_) return;
  ownerGone_ = true;
  subtree.push_back(shared_from_this());
  for (const auto& weak : children_) {
    if (auto child = weak.lock()) child->markGone(subtree);
  }
}

void TaskContext::resume(std::coroutine_handle<> handle) {
  if (ownerGone_) {
    scheduleTeardown();
    return;
  }
  handle.resume();
}

void TaskContext::scheduleTeardown() {
  if (teardownScheduled_ || !root_) return;
  teardownScheduled_ = true;
  // Torn down from an idle callback, never inside the callback that tried to resume: that callback belongs to
  // an awaitable that the teardown destroys. The idle holds its own reference to the context.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto self = *static_cast<std::shared_ptr<TaskContext>*>(data);
        auto root = std::exchange(self->root_, {});
        if (root) root.destroy();
        return G_SOURCE_REMOVE;
      },
      new std::shared_ptr<TaskContext>(shared_from_this()),
      [](gpointer data) { delete static_cast<std::shared_ptr<TaskContext>*>(data); });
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
