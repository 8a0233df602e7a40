// The self-tests' driver: runs a list of steps from a timer on the GTK main
// loop while the program's own windows (and their modal loops) run, so that
// the tests work the real widgets through the real handlers. Also saves
// screenshots of windows and answers running message boxes and pickers.
//
// A step that opens a modal window must not wait inside its own call: it
// defers the opening with Later(), and the next steps run inside the modal
// loop. A step that waits for a condition returns kStepWait; one that stays
// waiting for kStepTimeoutSeconds fails. A failed step ends the process with
// exit code 1 after printing why.
//
// User-interface thread only.
#pragma once

#include <gtk/gtk.h>

#include <string>

constexpr int kStepDone = 1;
constexpr int kStepWait = 0;
constexpr int kStepFailed = -1;
constexpr int kStepTimeoutSeconds = 120;

struct TestStep {
  const char* name;
  // kStepDone, kStepWait or kStepFailed (with the reason in *why).
  int (*run)(std::string* why);
};

// Starts running steps[0..count) one after another; returns at once.
// finished() runs after the last step.
void StartTestSteps(const TestStep* steps, size_t count, void (*finished)() = nullptr);

// Runs fn once from the main loop, after the present step has returned.
void Later(void (*fn)());

// After the steps, the window under test must close: ArmWatchdog fails the
// self-test when DisarmWatchdog has not been called within the step timeout.
void ArmWatchdog(const char* what);
void DisarmWatchdog();

// Prints a failure and ends the process with exit code 1.
[[noreturn]] void FailSelfTest(const char* what, const std::string& why);
// Prints "ok <what>".
void PassSelfTest(const char* what);

// Saves the window's pixels as a PNG file; false when the window cannot be read.
bool SaveWindowPng(GtkWidget* window, const std::string& path);

// Clicks a button (check boxes and radio buttons toggle as by the mouse).
void ClickWidget(GtkWidget* button);
// Types text into an entry one character at a time at the caret, as keys do.
void TypeInto(GtkWidget* entry, const char* text);

// The text of a message dialog's primary line.
std::string MessageDialogText(GtkWidget* dialog);

// A step: every size of the program's icon (gtk_icon.h) is the windows' icon.
int ProgramIconSet(std::string* why);
