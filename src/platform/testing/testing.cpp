/*
 * Gives tests a way past the public interface: to the Qt objects behind forms, controls and menus,
 * and to process-wide state such as the app identity and the shell observer. Changes to that state
 * outlast the call, so a test has to undo them itself.
 */
#include "platform/testing/testing.h"

#include <QAction>

#include "platform/controls/internal/menu_native.h"
#include "platform/forms/internal/form_window.h"
#include "platform/forms/internal/program_state.h"
#include "platform/pictures/internal/picture_state.h"
#include "platform/runtime/internal/app_identity.h"
#include "platform/system/internal/shell_observer.h"
#include "platform/testing/app_testing.h"
#include "platform/testing/shell_testing.h"
#include "platform/testing/thumbnail_testing.h"

namespace forms::testing {

QWidget* NativeWindow(const Form& form) { return WindowOf(form); }
QWidget* NativeClientArea(const Form& form) { return WindowOf(form) ? WindowOf(form)->client() : nullptr; }
QWidget* NativeWidget(const Control& control) { return control.native() ? control.native()->widget.data() : nullptr; }
QAction* NativeAction(const Menu& menu) { return menu.native() ? menu.native()->action.data() : nullptr; }
bool ProgramEnded() { return ProgramState::Ended(); }
void ResetProgramEnded() { ProgramState::Reset(); }

void SetAppTitle(const std::string& title) { CurrentAppIdentity().title = title; }
void SetAppVersion(int major, int minor, int revision) {
  AppIdentity& identity = CurrentAppIdentity();
  identity.major = major;
  identity.minor = minor;
  identity.revision = revision;
}
// Assigns the whole identity, so title and version go back together.
void ResetAppIdentity() { CurrentAppIdentity() = BuiltAppIdentity(); }

// Replaces the previous observer; Shell checks for an empty function before calling it.
void WatchShell(std::function<void(long long pid)> started) { ObserveShellStarts(std::move(started)); }

// The forms:: qualifier is needed: unqualified, the name would find this function and recurse.
int ThumbnailReadsBegun() { return forms::ThumbnailReadsBegun(); }
bool PixelsStillComing(const Picture& picture) { return PictureAccess::PixelsStillComing(picture); }

}  // namespace forms::testing
