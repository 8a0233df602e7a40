// The message box and beep hooks with their console defaults.
#include "platform/ui_hooks.h"

#include <atomic>
#include <cstdio>

namespace {
// Prints "caption: text" to stderr, with null read as empty, and answers 1, the OK answer.
int ConsoleMessageBox(const char* text, const char* caption, unsigned /*flags*/) {
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
  return 1;
}
void ConsoleBeep() {}

// Atomic function pointers let any thread install or call a hook without a lock.
std::atomic<MessageBoxHook> g_messageBox{ConsoleMessageBox};
std::atomic<BeepHook> g_beep{ConsoleBeep};
// Null here means PlainBeep falls back to Beep and Notice drops its text.
std::atomic<BeepHook> g_plainBeep{nullptr};
std::atomic<NoticeHook> g_notice{nullptr};
}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) { g_messageBox = hook ? hook : ConsoleMessageBox; }
void SetBeepHook(BeepHook hook) { g_beep = hook ? hook : ConsoleBeep; }
int ShowMessageBox(const char* text, const char* caption, unsigned flags) {
  return g_messageBox.load()(text, caption, flags);
}
void SetPlainBeepHook(BeepHook hook) { g_plainBeep = hook; }
void SetNoticeHook(NoticeHook hook) { g_notice = hook; }
void Notice(const char* text) {
  NoticeHook hook = g_notice.load();
  if (hook != nullptr) hook(text);
}
void Beep() { g_beep.load()(); }
// The hook is loaded once, so one cleared by another thread between the test and the call is never
// called as null.
void PlainBeep() {
  BeepHook hook = g_plainBeep.load();
  if (hook != nullptr) {
    hook();
  } else {
    Beep();
  }
}
