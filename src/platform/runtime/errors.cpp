/*
 * Turns failures into numbered run-time errors, with one table supplying the standard texts for
 * both raising and translating. Raise throws without touching Err; CurrentError reads whatever is
 * being handled, so a catch-all handler can report any exception by number.
 */
#include "platform/runtime/errors.h"

#include <exception>
#include <new>

namespace forms {

ErrObject Err;

namespace {

struct ErrorDescription {
  int number;
  const char* description;
};

constexpr ErrorDescription kDescriptions[] = {
    {kErrInvalidCall, "Invalid procedure call or argument"},
    {kErrOverflow, "Overflow"},
    {kErrOutOfMemory, "Out of memory"},
    {kErrInternal, "Internal error"},
    {kErrFileNotFound, "File not found"},
    {kErrPermissionDenied, "Permission denied"},
    {kErrPathFileAccess, "Path/File access error"},
    {kErrPathNotFound, "Path not found"},
    {kErrNoSuchElement, "Control array element does not exist"},
    {kErrInvalidPropertyValue, "Invalid property value"},
    {kErrInvalidPropertyIndex, "Invalid property array index"},
    {kErrInvalidPicture, "Invalid picture"},
    {kErrPrinter, "Printer error"},
    {kErrCancel, "Cancel was selected."},
};

}  // namespace

// A number outside the table gives an empty string, and Raise then throws with that.
std::string DefaultDescription(int number) {
  for (const ErrorDescription& d : kDescriptions)
    if (d.number == number) return d.description;
  return {};
}

void Raise(int number, std::string description) {
  if (description.empty()) description = DefaultDescription(number);
  throw Error(number, std::move(description));
}

Error CurrentError() {
  try {
    // Rethrowing lets the catch clauses sort the exception by type; with none being handled this
    // would call std::terminate. Error and bad_alloc must come before std::exception, their base,
    // or they would turn into 51 as well.
    throw;
  } catch (const Error& e) {
    return e;
  } catch (const std::bad_alloc&) {
    return Error(kErrOutOfMemory, DefaultDescription(kErrOutOfMemory));
  } catch (const std::exception& e) {
    return Error(kErrInternal, e.what());
  } catch (...) {
    return Error(kErrInternal, DefaultDescription(kErrInternal));
  }
}

}  // namespace forms
