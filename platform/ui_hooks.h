// Message boxes and beeps, as hooks. The record database and the dialogs report
// through these; a console program prints the message to stderr, tests capture
// it, GUI front ends install their own. Any thread may call them.
#pragma once

// Flags follow the Windows message box values the family uses.
constexpr unsigned kMbOk = 0x0;
constexpr unsigned kMbIconError = 0x10;
constexpr unsigned kMbIconWarning = 0x30;
constexpr unsigned kMbIconInformation = 0x40;

using MessageBoxHook = int (*)(const char* text, const char* caption, unsigned flags);
using BeepHook = void (*)();

// Installs hooks; nullptr restores the console default.
void SetMessageBoxHook(MessageBoxHook hook);
void SetBeepHook(BeepHook hook);

// Shows a message through the hook; returns the hook's answer (1 = OK).
int ShowMessageBox(const char* text, const char* caption, unsigned flags);
void Beep();
