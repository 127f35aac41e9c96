#include "platform/runtime/errors.h"

namespace forms {

ErrObject Err;

std::string DefaultDescription(int number) {
  switch (number) {
    case kErrOverflow:
      return "Overflow";
    case kErrOutOfMemory:
      return "Out of memory";
    case kErrFileNotFound:
      return "File not found";
    case kErrPermissionDenied:
      return "Permission denied";
    case kErrPathFileAccess:
      return "Path/File access error";
    case kErrPathNotFound:
      return "Path not found";
    case kErrInvalidPicture:
      return "Invalid picture";
    case kErrPrinter:
      return "Printer error";
    case kErrCancel:
      return "Cancel was selected.";
    default:
      return {};
  }
}

void Raise(int number, std::string description) {
  if (description.empty()) description = DefaultDescription(number);
  throw Error(number, std::move(description));
}

}  // namespace forms
