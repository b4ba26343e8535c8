// Base of every exception the system raises, and the assertion that survives release builds.
#pragma once

#include <exception>
#include <string>

namespace vlx {

// Every unit derives its own exception class from this one; the message text is the interface.
class EVelorixError : public std::exception {
public:
  explicit EVelorixError(std::string AMessage) : FMessage(std::move(AMessage)) {}
  const char* what() const noexcept override { return FMessage.c_str(); }
  const std::string& Message() const noexcept { return FMessage; }

private:
  std::string FMessage;
};

// A failed internal consistency check: "Assertion failed (lib\UBaseLine, line 168)".
class EAssertionFailed : public EVelorixError {
public:
  EAssertionFailed(const char* AUnit, int ALine);
};

[[noreturn]] void AssertionFailed(const char* AUnit, int ALine);

}  // namespace vlx

// Unit names are written as the system reports them, e.g. VLX_ASSERT(N > 1, "lib\\UBaseLine").
#define VLX_ASSERT(Cond, Unit)                                  \
  do {                                                          \
    if (!(Cond)) ::vlx::AssertionFailed((Unit), __LINE__);      \
  } while (false)
