/*
 * Rethrows the held exception to learn its type, since an exception_ptr offers no direct access to
 * its object.
 */
#include "engine/async/errors.h"

namespace velmora::engine {

std::string describeException(const std::exception_ptr& failure) {
  if (!failure) return "no failure";
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "unknown failure";
  }
}

}  // namespace velmora::engine
