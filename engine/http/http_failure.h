#pragma once

// What a failure carried as a std::exception_ptr says as an answer of the service: its HTTP status and the
// "code" of its JSON body. Screens and state holders sort failures by these ("a 401 is the sign-in
// handling's", "a 404 means none yet") without a try block of their own.

#include <exception>
#include <optional>
#include <string>

namespace velmora::engine::http {

// The HTTP status of `failure` when it is an HttpError that had a response; nothing for any other failure,
// an empty pointer or a request that got no answer.
std::optional<int> httpStatusOf(const std::exception_ptr& failure);
// Whether `failure` is the service's answer with `status`.
bool hasHttpStatus(const std::exception_ptr& failure, int status);
// The "code" of the JSON object body of `failure`'s answer when it is an HttpError and the code is a string
// ("job_history_retained"); nothing otherwise.
std::optional<std::string> httpErrorCodeOf(const std::exception_ptr& failure);

}  // namespace velmora::engine::http
