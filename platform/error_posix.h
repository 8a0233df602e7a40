// The POSIX side's one place for system error codes: a failing operation of
// the platform layer keeps errno here, so that LastSystemError and
// SystemErrorText (file.h) report it. Internal to platform/*_posix.cc.
#pragma once

// Keeps errno as this thread's last system error; returns -1 for the
// caller's convenience.
int KeepErrno();
