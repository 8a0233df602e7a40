// The Windows side's one place for system error codes. Every failing operation
// of the platform layer keeps the Windows code of its failure here, so that
// LastSystemError and SystemErrorText (file.h) report it, and leaves it in the
// thread's GetLastError as well. C runtime failures arrive as errno values and
// are translated to the nearest Windows code. Internal to platform/*_win32.cc.
#pragma once

// Keeps code as this thread's last system error; returns -1 for the caller's
// convenience.
int KeepSystemError(unsigned long code);
// Keeps the thread's GetLastError(); returns -1.
int KeepLastError();
// Keeps the failure of a C runtime call: GetLastError() when the call left one
// (it was cleared before the call), otherwise errno translated. Returns -1.
int KeepRuntimeError();
