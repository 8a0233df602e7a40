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

// A line for the program's log from below it (the platform's own notices: a
// mark that had to move to the marks file, a name the code page cannot
// express). The converter installs LogLine; without a hook they are dropped.
using NoticeHook = void (*)(const char* text);

// Installs hooks; nullptr restores the console default.
void SetMessageBoxHook(MessageBoxHook hook);
void SetBeepHook(BeepHook hook);
// The plain beep, where the system has one apart from its configured sounds;
// without a hook of its own it is the beep above.
void SetPlainBeepHook(BeepHook hook);
void SetNoticeHook(NoticeHook hook);

// Shows a message through the hook; returns the hook's answer (1 = OK).
int ShowMessageBox(const char* text, const char* caption, unsigned flags);
// Hands text to the notice hook, if any.
void Notice(const char* text);
// The dialogs' warning beep (the exclamation sound on Windows).
void Beep();
// The simple beep, not a configured system sound: the encoder's warning.
void PlainBeep();
