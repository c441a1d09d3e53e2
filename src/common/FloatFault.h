#pragma once

#include <stdexcept>
#include <string>

namespace orvelle {

// The three floating-point faults the program reports. They are detected explicitly where the
// arithmetic happens (never through FPU flags or signals), so the same input always gives the
// same fault whatever the optimiser does.
enum class FaultKind { InvalidOperation, DivisionByZero, Overflow };

inline constexpr const char* kInvalidOperationMessage = "Invalid floating point operation";
inline constexpr const char* kDivisionByZeroMessage = "Floating point division by zero";
inline constexpr const char* kOverflowMessage = "Floating point overflow";

// Thrown for a floating-point fault; what() is the run-time library's message that the front
// ends show unchanged.
class FloatFault : public std::runtime_error {
 public:
  explicit FloatFault(FaultKind kind);
  FaultKind Kind() const noexcept { return kind_; }

 private:
  FaultKind kind_;
};

// The message text of a fault kind.
const char* FaultMessage(FaultKind kind) noexcept;

[[noreturn]] void RaiseFault(FaultKind kind);

}  // namespace orvelle
