#pragma once
// Errors that the utility library reports to its callers.

#include <stdexcept>
#include <string>

namespace Orvik {

// A bad argument, naming the parameter it concerns.
class ArgumentException : public std::invalid_argument {
 public:
  ArgumentException(const std::string& message, std::string paramName)
      : std::invalid_argument(message), paramName_(std::move(paramName)) {}
  const std::string& paramName() const { return paramName_; }

 private:
  std::string paramName_;
};

// A number that does not fit the type it is converted to.
class OverflowException : public std::overflow_error {
 public:
  using std::overflow_error::overflow_error;
};

}  // namespace Orvik
