// Win32 message box and beep behind the ui_hooks.
#include "common/win32/win32_hooks.h"

#include <windows.h>

#include "platform/ui_hooks.h"

namespace {

int ShowWin32MessageBox(const char* text, const char* caption, unsigned flags) {
  return MessageBoxA(GetActiveWindow(), text, caption, flags);
}

void SoundExclamation() { MessageBeep(MB_ICONEXCLAMATION); }

// The simple beep: not one of the sounds the user configures.
void SoundPlainBeep() { MessageBeep(0xFFFFFFFF); }

}  // namespace

void InstallWin32Hooks() {
  SetMessageBoxHook(ShowWin32MessageBox);
  SetBeepHook(SoundExclamation);
  SetPlainBeepHook(SoundPlainBeep);
}
