#pragma once

// What the Windows files of this folder share among themselves.

namespace platform {

// The manual-reset event set once a stop is asked (a HANDLE).
void *stopEventHandle();
// Wakes a read of readLine() that waits on the console or a pipe.
void wakeConsoleReader() noexcept;
// Puts back the console's code page that useUtf8CharacterType() changed.
void restoreConsoleCodePage() noexcept;

} // namespace platform
