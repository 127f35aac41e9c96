// Errors of the layer: every failing platform call raises one `Error`
// carrying the run time's number and a description. `Err` holds the
// last one recorded under the continue-on-failure policy.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace forms {

// Every error number the layer raises. The run time's description of each
// is in the one table in errors.cpp; a call that raises passes only the
// number, unless it has a more telling text of its own.
enum ErrorNumber : int {
  kErrInvalidCall = 5,
  kErrOverflow = 6,
  kErrOutOfMemory = 7,
  kErrInternal = 51,
  kErrFileNotFound = 53,
  kErrPermissionDenied = 70,
  kErrPathFileAccess = 75,
  kErrPathNotFound = 76,
  kErrNoSuchElement = 340,
  kErrInvalidPropertyValue = 380,
  kErrInvalidPropertyIndex = 381,
  kErrInvalidPicture = 481,
  kErrPrinter = 482,
  kErrCancel = 32755,
};

// The run time's standard description for a number ("" if it has none).
std::string DefaultDescription(int number);

class Error : public std::runtime_error {
 public:
  Error(int number, std::string description)
      : std::runtime_error(description), number_(number), description_(std::move(description)) {}
  int Number() const noexcept { return number_; }
  const std::string& Description() const noexcept { return description_; }

 private:
  int number_;
  std::string description_;
};

// Raises error `number`; with no description the run time's own is used.
[[noreturn]] void Raise(int number, std::string description = {});

// The exception in flight (call it inside a catch block) as the layer's
// error: an `Error` as it is, running out of memory as 7, anything else as
// 51 with its text.
Error CurrentError();

// The global error object: the last error recorded, 0 when none.
struct ErrObject {
  int Number = 0;
  std::string Description;
  void Clear() {
    Number = 0;
    Description.clear();
  }
};
extern ErrObject Err;

// The continue-on-failure policy. Switching it on (constructing one) clears
// `Err`; each step run through it that fails in any way (an error raised,
// memory that cannot be had, any other exception) is skipped and its
// run-time error recorded in `Err`, and the handler goes on with its next
// step.
class ResumeNext {
 public:
  ResumeNext() { Err.Clear(); }
  ResumeNext(const ResumeNext&) = delete;
  ResumeNext& operator=(const ResumeNext&) = delete;

  template <class Step>
  void operator()(Step&& step) {
    try {
      std::forward<Step>(step)();
    } catch (...) {
      const Error e = CurrentError();
      Err.Number = e.Number();
      Err.Description = e.Description();
    }
  }
};

}  // namespace forms
