// File dialogs: logged and answered as cancelled (the window layer has no file dialog).
#include "runner/function/Input/Dialog_File.h"

#include "runner/core/Code/Console.h"

namespace {

// Both dialog calls pass through one helper, which writes the request to the console and returns
// null, so a caller goes the way it would after a user's cancel. Null texts become empty ones
// first, because printing a null pointer through %s is undefined.
const char* Or(const char* text) { return text ? text : ""; }

const char* Cancelled(const char* kind, const char* filter, const char* defaultName, const char* initialDir,
                      const char* title) {
  // The kind comes from the two callers as a literal, so it alone needs no null check.
  ReleaseConsole("%s file dialog \"%s\" (filter \"%s\", file \"%s\", folder \"%s\") cannot be shown here; "
                 "answered as cancelled\n",
                 kind, Or(title), Or(filter), Or(defaultName), Or(initialDir));
  return nullptr;
}

}  // namespace

const char* Dialog_GetOpenFileName(const char* filter, const char* defaultName, const char* initialDir,
                                   const char* title) {
  return Cancelled("Open", filter, defaultName, initialDir, title);
}

const char* Dialog_GetSaveFileName(const char* filter, const char* defaultName, const char* initialDir,
                                   const char* title) {
  return Cancelled("Save", filter, defaultName, initialDir, title);
}
