#pragma once

// failureIs<E>: whether a failure carried as a std::exception_ptr is an `E`, for the predicates that sort a
// failure ("a storage failure", "the order was refused") without a try block of their own.

#include <exception>

namespace velmora::engine {

// Whether `failure` is an `E` (or derives from it); false for an empty pointer.
template <typename E>
bool failureIs(const std::exception_ptr& failure) {
  if (!failure) return false;
  try {
    std::rethrow_exception(failure);
  } catch (const E&) {
    return true;
  } catch (...) {
  }
  return false;
}

}  // namespace velmora::engine
