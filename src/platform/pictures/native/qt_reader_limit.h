// For program start: Qt's readers and the picture memory limit.
#pragma once

namespace forms {

// Lets Qt's readers allocate as much as our own limit allows (their own cap,
// 128 MB, would refuse pictures ours allows). The cap is process-wide, so it
// is set once at start-up, before any thread reads a picture.
void LiftQtReaderLimit();

}  // namespace forms
