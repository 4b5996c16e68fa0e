#pragma once

// The failures of the service contract, shared by the request options, the endpoint operations and the
// records of paid operations:
//   FormatError    a value broke a rule of the contract; the message is a fixed English text
//   StateError     an operation was used in a state that does not allow it; a fixed English text
//   JsonTypeError  a JSON value of another type than the one expected; it carries no service text
//   ArgumentError  a caller passed a value an operation cannot take (a programming error), with the
//                  argument's name and the value it was given
// None of them ever quotes a token or a body.

#include <stdexcept>
#include <string>
#include <utility>

namespace velmora {

class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class StateError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class JsonTypeError : public std::runtime_error {
 public:
  // `expected` names the type that was wanted ("a JSON object", "a JSON array").
  explicit JsonTypeError(const std::string& expected) : std::runtime_error("The answer is not " + expected) {}
};

class ArgumentError : public std::invalid_argument {
 public:
  ArgumentError(std::string name, std::string message, std::string value)
      : std::invalid_argument(message), name_(std::move(name)), value_(std::move(value)) {}

  const std::string& name() const { return name_; }
  const std::string& value() const { return value_; }

 private:
  std::string name_;
  std::string value_;
};

}  // namespace velmora
