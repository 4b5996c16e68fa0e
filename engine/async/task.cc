#include "engine/async/task.h"

#include <glib.h>

#include <utility>

namespace velmora::engine {
namespace detail {

void TaskContext::endOwner() {
  if (ownerGone_) return;
  ownerGone_ = true;
  cancel_.cancel();
}

void TaskContext::resume(std::coroutine_handle<> handle) {
  if (ownerGone_) {
    scheduleTeardown();
    return;
  }
  handle.resume();
}

void TaskContext::scheduleTeardown() {
  if (teardownScheduled_) return;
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
