#include "engine/async/signal_stack.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>

namespace velmora::engine {
namespace {

// Enough for a handler that writes a record and re-raises, with room for the C library's own frames; never
// below what the kernel asks for on this machine (larger vector registers need more).
std::size_t stackSize() {
  constexpr std::size_t kWanted = 64 * 1024;
  const long minimum = ::sysconf(_SC_MINSIGSTKSZ);
  return std::max<std::size_t>(kWanted, minimum > 0 ? static_cast<std::size_t>(minimum) * 4 : 0);
}

class ThreadSignalStack {
 public:
  ThreadSignalStack() = default;
  ThreadSignalStack(const ThreadSignalStack&) = delete;
  ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;
  // Switched off before the memory goes: a signal late in the thread's end must not land on freed memory.
  ~ThreadSignalStack() {
    if (!memory_) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
  }

  void ensure() noexcept {
    if (memory_) return;
    stack_t current{};
    // A stack the thread has already (set by someone else) stays.
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
    const std::size_t size = stackSize();
    std::unique_ptr<char[]> memory(new (std::nothrow) char[size]);
    if (!memory) return;
    stack_t stack{};
    stack.ss_sp = memory.get();
    stack.ss_size = size;
    if (::sigaltstack(&stack, nullptr) != 0) return;
    memory_ = std::move(memory);
  }

 private:
  std::unique_ptr<char[]> memory_;
};

}  // namespace

void ensureSignalStack() noexcept {
  thread_local ThreadSignalStack stack;
  stack.ensure();
}

}  // namespace velmora::engine
