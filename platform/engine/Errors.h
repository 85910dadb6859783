// The exception family of the engine layer. An operation that "passes an
// error to its caller" throws one of these; the engine catches at its call
// boundaries and logs at the "Exception" level.
#pragma once

#include <stdexcept>
#include <string>

namespace engine {

// Base of every engine-layer error.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  // The stack trace of the place that raised it, where one is known ("" otherwise).
  virtual std::string StackTrace() const { return {}; }
};

// A key, object, asset or file that was asked for is not there.
class NotFoundError : public Error {
 public:
  using Error::Error;
};

// Input that does not have the expected form (bad JSON, not an integer, ...).
class FormatError : public Error {
 public:
  using Error::Error;
};

// A file or network operation failed.
class IoError : public Error {
 public:
  using Error::Error;
};

// An argument outside what the operation accepts (a path leaving its folder, ...).
class ArgumentError : public Error {
 public:
  using Error::Error;
};

// An operation that is not valid in the current state (a tree change that must be deferred, ...).
class StateError : public Error {
 public:
  using Error::Error;
};

}  // namespace engine
