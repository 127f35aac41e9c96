// Named values of the forms run time.
#pragma once

namespace forms {

// MsgBox buttons and icons, and its answers.
inline constexpr int vbOKOnly = 0;
inline constexpr int vbOKCancel = 1;
inline constexpr int vbAbortRetryIgnore = 2;
inline constexpr int vbYesNoCancel = 3;
inline constexpr int vbYesNo = 4;
inline constexpr int vbRetryCancel = 5;
inline constexpr int vbCritical = 16;
inline constexpr int vbQuestion = 32;
inline constexpr int vbExclamation = 48;
inline constexpr int vbInformation = 64;
inline constexpr int vbDefaultButton2 = 256;
inline constexpr int vbDefaultButton3 = 512;

inline constexpr int vbOK = 1;
inline constexpr int vbCancel = 2;
inline constexpr int vbAbort = 3;
inline constexpr int vbRetry = 4;
inline constexpr int vbIgnore = 5;
inline constexpr int vbYes = 6;
inline constexpr int vbNo = 7;

// MousePointer.
inline constexpr int vbDefault = 0;
inline constexpr int vbHourglass = 11;

// Key codes.
inline constexpr int vbKeyPageUp = 33;
inline constexpr int vbKeyPageDown = 34;

// Drop data format: a list of files.
inline constexpr int vbCFFiles = 15;

// Shell window style.
inline constexpr int vbNormalFocus = 1;

// Why a window is being unloaded (QueryUnload's UnloadMode).
inline constexpr int vbFormControlMenu = 0;
inline constexpr int vbFormCode = 1;
inline constexpr int vbAppWindows = 2;

// OLEDropMode.
inline constexpr int vbOLEDropNone = 0;
inline constexpr int vbOLEDropManual = 1;

}  // namespace forms
