// The converter program's self-test steps. User-interface thread; the watcher
// thread runs as in the program.
#include "layerforge/gtk/layerforge_self_test.h"

#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "common/gtk/gtk_controls.h"
#include "common/gtk/gtk_dialog.h"
#include "common/gtk/gtk_hooks.h"
#include "common/gtk/gtk_layout_checks.h"
#include "common/gtk/gtk_log_view.h"
#include "common/gtk/gtk_test_driver.h"
#include "layerforge/converter_app.h"
#include "layerforge/dialog_layout.h"
#include "common/gtk/layout_items.h"
#include "layerforge/gtk/audio_window.h"
#include "layerforge/gtk/main_window.h"
#include "layerforge/gtk/settings_window.h"
#include "platform/home.h"

namespace {

// Paths for one run, all set by RunLayerforgeSelfTest before any step runs: the test folder, and
// under it the home, input and output folders.
std::string g_folder;
std::string g_home;
std::string g_in;
std::string g_out;

// A file directly in the test home folder, where SetHomeFolder points the converter, so
// Layerforge.cnf and the WAVE staging files land there.
std::string Home(const std::string& name) { return g_home + "/" + name; }

// Gives a step's result from one check: kStepDone when ok, leaving *why untouched; otherwise
// kStepFailed with what stored in *why as the reason.
int Expect(bool ok, std::string* why, const std::string& what) {
  if (ok) return kStepDone;
  *why = what;
  return kStepFailed;
}

// Runs every pending GTK event, so widget changes made by a click or a text set are in place
// before a step checks them.
void Pump() {
  while (gtk_events_pending()) gtk_main_iteration();
}

// Reads a control's text through a 300-byte buffer; anything longer comes back cut to what GetText
// fits in it.
std::string TextOf(GtkDialogControls* controls, int id) {
  char text[300];
  controls->GetText(id, text, sizeof text);
  return text;
}

// The size test comes first so that s.size() - end.size() cannot wrap around for a short s;
// "Layerforge started" ends with "started", "st" does not.
bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The first list line that contains every part, or -1.
int FindLine(std::initializer_list<std::string> parts) {
  // A missing log view gives -1 just as a missing line does; the search runs from the top, so the
  // oldest matching line wins.
  GtkLogView* log = MainWindowLog();
  for (int i = 0; log && i < log->Count(); ++i) {
    std::string line = log->Line(i);
    bool all = true;
    for (const std::string& p : parts) all = all && line.find(p) != std::string::npos;
    if (all) return i;
  }
  return -1;
}

std::string ReadAll(const std::string& path) {
  gchar* text = nullptr;
  gsize size = 0;
  // An unreadable file gives an empty string, so the key checks of the callers fail and report an
  // empty Layerforge.cnf.
  if (!g_file_get_contents(path.c_str(), &text, &size, nullptr)) return std::string();
  std::string s(text, size);
  g_free(text);
  return s;
}

// A 16-bit PCM WAVE of a 440 Hz tone, written beside the input folder and
// moved in whole, as a program that finishes a file would.
bool DropWave(const std::string& name, int seconds) {
  // Builds a 44-byte canonical header. For 2 seconds: 88200 frames, dataBytes = 88200 x 2 channels
  // x 2 bytes = 352800, RIFF size 352836 (the file size minus 8), byte rate 176400 and block align
  // 4.
  constexpr int kRate = 44100;
  constexpr int kChannels = 2;
  uint32_t frames = static_cast<uint32_t>(kRate) * seconds;
  uint32_t dataBytes = frames * kChannels * 2;
  std::vector<uint8_t> file(44 + dataBytes);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  auto put16 = [&](size_t at, uint16_t v) {
    file[at] = static_cast<uint8_t>(v);
    file[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  std::memcpy(&file[0], "RIFF", 4);
  put32(4, 36 + dataBytes);
  std::memcpy(&file[8], "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);
  put16(22, kChannels);
  put32(24, kRate);
  put32(28, kRate * kChannels * 2);
  put16(32, kChannels * 2);
  put16(34, 16);
  std::memcpy(&file[36], "data", 4);
  put32(40, dataBytes);
  // Amplitude 8000 of the 16-bit range, with both channels holding the same sample, little-endian
  // as in the header.
  for (uint32_t f = 0; f < frames; ++f) {
    int16_t v = static_cast<int16_t>(8000 * std::sin(2 * 3.14159265358979 * 440 * f / kRate));
    for (int c = 0; c < kChannels; ++c) put16(44 + (f * kChannels + c) * 2, static_cast<uint16_t>(v));
  }
  // The whole file is first written as name.part in the home folder, then renamed into the input
  // folder, so the converter's watcher never finds a half-written WAVE.
  std::string staging = Home(name + ".part");
  if (!g_file_set_contents(staging.c_str(), reinterpret_cast<const char*>(file.data()),
                           static_cast<gssize>(file.size()), nullptr)) {
    return false;
  }
  return g_rename(staging.c_str(), (g_in + "/" + name).c_str()) == 0;
}

// --- Steps ---------------------------------------------------------------

int MainWindowUp(std::string*) {
  // Waits until the main window exists and has been drawn; no failure here, as the steps before
  // the window shows have nothing to check.
  GtkWidget* w = MainWindowWidget();
  return w != nullptr && WindowDrawn(w) ? kStepDone : kStepWait;
}

// Waits for the first log line, then requires it to end with "<title> started" (anything may
// precede it), the status to read idle and the window caption to equal ProgramTitle exactly.
int StartLine(std::string* why) {
  GtkLogView* log = MainWindowLog();
  if (log->Count() < 1) return kStepWait;
  std::string started = std::string(ProgramTitle()) + " started";
  if (!EndsWith(log->Line(0), started)) return Expect(false, why, "first line: " + log->Line(0));
  if (TextOf(MainWindowControls(), kIdStatus) != kStatusIdle) {
    return Expect(false, why, "status: " + TextOf(MainWindowControls(), kIdStatus));
  }
  const char* title = gtk_window_get_title(GTK_WINDOW(MainWindowWidget()));
  return Expect(title && std::strcmp(title, ProgramTitle()) == 0, why, "caption is not the title");
}

// Every text of the three windows fits its control with each font.
void FillStatus(GtkDialogControls* controls) { controls->SetText(kIdStatus, kStatusIdle); }
// Gives the settings window's extension edit a text, as the first-start settings leave it without
// one.
void FillSettings(GtkDialogControls* controls) { controls->SetText(kIdExtension, "mp2"); }
void FillAudio(GtkDialogControls* controls) {
  controls->SetText(kIdTargetLufs, "-23.5");
  controls->SetText(kIdTruePeakCeiling, "-1.5");
}

// Each layout is turned into at most 64 items and checked with every font in kFitCheckFonts;
// misfits from all three windows are joined into one reason, while notes are only printed and do
// not fail the step.
int TextsFit(std::string* why) {
  struct Window {
    const DialogLayout& layout;
    void (*prepare)(GtkDialogControls*);
  };
  const Window windows[] = {{MainDialogLayout(), FillStatus},
                            {SettingsDialogLayout(), FillSettings},
                            {AudioDialogLayout(), FillAudio}};
  std::string misfits, notes;
  for (const Window& w : windows) {
    GtkLayoutItem items[64];
    size_t count = MakeLayoutItems(w.layout, items, std::size(items));
    misfits += DialogMisfitsWithFonts(kFitCheckFonts, kFitCheckFontCount, "fit", w.layout.width,
                                      w.layout.height, items, count, w.prepare, &notes);
  }
  if (!notes.empty()) std::printf("%s", notes.c_str());
  return Expect(misfits.empty(), why, misfits);
}

// The main window's Tab order holds one control, the log list.
int MainFocus(std::string* why) {
  const int order[] = {kIdLogList};
  std::string mismatch = TabOrderMismatch(MainWindowWidget(), MainWindowControls(), order, 1);
  return Expect(mismatch.empty(), why, mismatch);
}

void OpenSettings() { gtk_menu_item_activate(GTK_MENU_ITEM(MainMenuItem(kCmdSettings))); }
void OpenAbout() { gtk_menu_item_activate(GTK_MENU_ITEM(MainMenuItem(kCmdAbout))); }
void OpenAudio() { gtk_menu_item_activate(GTK_MENU_ITEM(MainMenuItem(kCmdAudio))); }

// Only asks for the menu item; the next step waits for the settings window to be drawn.
int ChooseSettings(std::string*) {
  Later(OpenSettings);
  return kStepDone;
}

// Non-null only while the settings window runs, so S and ClickSetting serve the steps from
// SettingsFirstStart through SettingsOk.
GtkDialogControls* S() { return SettingsWindowControls(); }
void ClickSetting(int id) { ClickWidget(S()->Widget(id)); }

// The ten bitrate labels joined by blanks.
std::string BitrateLabels() {
  std::string labels;
  for (int id = kIdBitrateFirst; id <= kIdBitrateLast; ++id) {
    labels += (labels.empty() ? "" : " ") + TextOf(S(), id);
  }
  return labels;
}

// Each mono label is half the stereo label at the same position: 32 and 64, 192 and 384.
constexpr char kMonoLabels[] = "32 48 56 64 80 96 112 128 160 192";
constexpr char kStereoLabels[] = "64 96 112 128 160 192 224 256 320 384";

// First start: both folder edits empty, deletion off, Mono and the first bitrate checked, and
// therefore the mono labels shown.
int SettingsFirstStart(std::string* why) {
  GtkWidget* w = SettingsWindowWidget();
  if (w == nullptr || !WindowDrawn(w)) return kStepWait;
  bool ok = TextOf(S(), kIdInDir).empty() && TextOf(S(), kIdOutDir).empty() &&
            !S()->IsChecked(kIdDeleteAfterConversion) && S()->IsChecked(kIdMono) &&
            S()->IsChecked(kIdBitrateFirst) && BitrateLabels() == kMonoLabels;
  return Expect(ok, why, "not the first-start values; bitrates " + BitrateLabels());
}

// The input folder edit has the focus; Tab follows the table, stopping at the
// checked button of each radio group; Alt+O moves to the output folder edit.
int SettingsKeyboard(std::string* why) {
  // Each radio group appears once, by its checked button: the first bitrate and Mono, the buttons
  // checked at first start.
  const int order[] = {kIdInDir,     kIdInDirBrowse,           kIdOutDir,
                       kIdOutDirBrowse, kIdDeleteAfterConversion, kIdExtension,
                       kIdBitrateFirst, kIdMono,                  kIdOk,
                       kIdCancel};
  GtkWidget* window = SettingsWindowWidget();
  std::string mismatch = TabOrderMismatch(window, S(), order, std::size(order));
  if (!mismatch.empty()) return Expect(false, why, mismatch);
  gtk_window_mnemonic_activate(GTK_WINDOW(window), GDK_KEY_o, GDK_MOD1_MASK);
  bool moved = gtk_window_get_focus(GTK_WINDOW(window)) == S()->Widget(kIdOutDir);
  // The focus goes back to the input folder edit, where the dialog starts it.
  gtk_widget_grab_focus(S()->Widget(kIdInDir));
  return Expect(moved, why, "Alt+O does not move to the output folder edit");
}

int ChannelsRelabel(std::string* why) {
  // The fourth bitrate button, index 3: "128" among the stereo labels, "64" among the mono ones.
  constexpr int k128 = kIdBitrateFirst + 3;
  struct Click {
    int id;
    const char* labels;
  };
  // Stereo relabels to the stereo set, 128 is chosen, Mono relabels while index 3 stays checked,
  // and Joint stereo and Stereo bring the stereo set back; the final state is the one
  // SettingsSaved reads as BitRateIndex=3.
  const Click clicks[] = {{kIdStereo, kStereoLabels}, {k128, kStereoLabels}, {kIdMono, kMonoLabels},
                          {kIdJointStereo, kStereoLabels}, {kIdStereo, kStereoLabels}};
  for (const Click& c : clicks) {
    ClickSetting(c.id);
    if (BitrateLabels() != c.labels) {
      return Expect(false, why, "after " + std::to_string(c.id) + ": " + BitrateLabels());
    }
  }
  return Expect(S()->IsChecked(k128) && S()->IsChecked(kIdStereo), why, "the choice moved");
}

void BrowseInDir() { ClickSetting(kIdInDirBrowse); }

// The input folder is typed as the home folder first and then chosen with
// the folder picker.
int FillFolders(std::string*) {
  // The input edit is typed as the home folder, so that after the picker only the picker's choice
  // can make it read g_in.
  gtk_entry_set_text(GTK_ENTRY(S()->Widget(kIdInDir)), g_home.c_str());
  gtk_entry_set_text(GTK_ENTRY(S()->Widget(kIdOutDir)), g_out.c_str());
  // The Browse click is left to Later; the next step looks for the picker as the running modal
  // dialog.
  Later(BrowseInDir);
  return kStepDone;
}

// Waits until the running modal dialog is a mapped file chooser, checks its title is "Input
// folder" and moves it to g_in; OK is pressed in the next step.
int AnswerFolderPicker(std::string* why) {
  GtkWidget* picker = RunningModalDialog();
  if (picker == nullptr || !GTK_IS_FILE_CHOOSER(picker) || !gtk_widget_get_mapped(picker)) {
    return kStepWait;
  }
  const char* title = gtk_window_get_title(GTK_WINDOW(picker));
  if (title == nullptr || std::strcmp(title, "Input folder") != 0) {
    return Expect(false, why, std::string("picker titled ") + (title ? title : "(none)"));
  }
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(picker), g_in.c_str());
  return kStepDone;
}

// The picker may check the choice in the background before it takes OK; OK
// is pressed again until it has been taken.
int FolderChosen(std::string* why) {
  // Every call while the picker is still open presses its accept button again and waits; once it
  // is gone, pending events are run before the edit is compared with g_in.
  if (GtkWidget* picker = RunningModalDialog()) {
    ClickWidget(gtk_dialog_get_widget_for_response(GTK_DIALOG(picker), GTK_RESPONSE_ACCEPT));
    *why = "the picker is still open";
    return kStepWait;
  }
  Pump();
  return Expect(TextOf(S(), kIdInDir) == g_in, why, "the input folder shows " + TextOf(S(), kIdInDir));
}

int SettingsScreenshot(std::string* why) {
  std::string path = g_folder + "/layerforge-settings.png";
  return Expect(SaveWindowPng(SettingsWindowWidget(), path), why, "cannot save " + path);
}

int SettingsOk(std::string*) {
  ClickSetting(kIdOk);
  return kStepDone;
}

// Waits for the settings window to close, then looks for each saved value as a substring of
// Layerforge.cnf in the test home folder.
int SettingsSaved(std::string* why) {
  if (SettingsWindowWidget() != nullptr) return kStepWait;
  std::string text = ReadAll(Home("Layerforge.cnf"));
  bool ok = text.find("InDir=" + g_in) != std::string::npos &&
            text.find("OutDir=" + g_out) != std::string::npos &&
            text.find("BitRateIndex=3") != std::string::npos &&
            text.find("ChannelsIndex=1") != std::string::npos &&
            text.find("DeleteAfterConversion=0") != std::string::npos;
  return Expect(ok, why, "Layerforge.cnf holds:\n" + text);
}

int DropTone(std::string* why) {
  return Expect(DropWave("tone.wav", 2), why, "cannot write the WAVE file");
}

// Waits for a log line naming tone.wav with the encoder's Ok text and then for the idle status;
// the output is looked for under the input's name in the output folder and must not be empty.
int ToneConverted(std::string* why) {
  if (FindLine({"tone.wav", "MPEG software encoded Ok"}) < 0) {
    *why = "no line for tone.wav";
    return kStepWait;
  }
  if (TextOf(MainWindowControls(), kIdStatus) != kStatusIdle) return kStepWait;
  gchar* contents = nullptr;
  gsize size = 0;
  bool written = g_file_get_contents((g_out + "/tone.wav").c_str(), &contents, &size, nullptr);
  g_free(contents);
  return Expect(written && size > 0, why, "no output file");
}

int MainScreenshot(std::string* why) {
  Pump();
  std::string path = g_folder + "/layerforge-main.png";
  return Expect(SaveWindowPng(MainWindowWidget(), path), why, "cannot save " + path);
}

int ChooseAudio(std::string*) {
  Later(OpenAudio);
  return kStepDone;
}

// Non-null only while the audio processing window runs, serving the steps from AudioFirstStart
// through AudioOk.
GtkDialogControls* A() { return AudioWindowControls(); }
void ClickAudio(int id) { ClickWidget(A()->Widget(id)); }

// Defaults: normalisation off, target "-23", ceiling "-1", the first sample rate, the standard
// profile, both header bits off and one conversion at a time.
int AudioFirstStart(std::string* why) {
  GtkWidget* w = AudioWindowWidget();
  if (w == nullptr || !WindowDrawn(w)) return kStepWait;
  bool ok = !A()->IsChecked(kIdNormalize) && TextOf(A(), kIdTargetLufs) == "-23" &&
            TextOf(A(), kIdTruePeakCeiling) == "-1" && A()->IsChecked(kIdSampleRateFirst) &&
            A()->IsChecked(kIdProfileStandard) && !A()->IsChecked(kIdCopyrightBit) &&
            !A()->IsChecked(kIdOriginalBit) && TextOf(A(), kIdConversionsAtOnce) == "1";
  return Expect(ok, why, "not the defaults; target " + TextOf(A(), kIdTargetLufs));
}

// Tab follows the table, stopping at the checked button of each radio group;
// Alt+C moves to the ceiling's edit.
int AudioKeyboard(std::string* why) {
  // As in the settings window, the radio groups appear by their checked buttons, the first sample
  // rate and the standard profile.
  const int order[] = {kIdNormalize,       kIdTargetLufs,  kIdTruePeakCeiling,
                       kIdSampleRateFirst, kIdProfileStandard, kIdCopyrightBit,
                       kIdOriginalBit,     kIdConversionsAtOnce, kIdOk, kIdCancel};
  GtkWidget* window = AudioWindowWidget();
  std::string mismatch = TabOrderMismatch(window, A(), order, std::size(order));
  if (!mismatch.empty()) return Expect(false, why, mismatch);
  gtk_window_mnemonic_activate(GTK_WINDOW(window), GDK_KEY_c, GDK_MOD1_MASK);
  bool moved = gtk_window_get_focus(GTK_WINDOW(window)) == A()->Widget(kIdTruePeakCeiling);
  return Expect(moved, why, "Alt+C does not move to the true-peak ceiling's edit");
}

// OK with a target out of range keeps the dialog open on the target's edit.
int AudioRefusesLevel(std::string* why) {
  // A target of -3 LUFS is set straight into the edit and OK clicked; after the events have run
  // the window must still exist with the focus on the target's edit.
  gtk_entry_set_text(GTK_ENTRY(A()->Widget(kIdTargetLufs)), "-3");
  ClickAudio(kIdOk);
  Pump();
  GtkWidget* window = AudioWindowWidget();
  if (window == nullptr) return Expect(false, why, "OK took a target of -3 LUFS");
  return Expect(gtk_window_get_focus(GTK_WINDOW(window)) == A()->Widget(kIdTargetLufs), why,
                "the target's edit does not have the focus");
}

int AudioChoices(std::string*) {
  ClickAudio(kIdNormalize);
  gtk_entry_set_text(GTK_ENTRY(A()->Widget(kIdTargetLufs)), "-16");
  gtk_entry_set_text(GTK_ENTRY(A()->Widget(kIdTruePeakCeiling)), "-1.5");
  ClickAudio(kIdSampleRateLast);
  ClickAudio(kIdProfileBroadcast);
  ClickAudio(kIdCopyrightBit);
  Pump();
  return kStepDone;
}

int AudioScreenshot(std::string* why) {
  std::string path = g_folder + "/layerforge-audio.png";
  return Expect(SaveWindowPng(AudioWindowWidget(), path), why, "cannot save " + path);
}

int AudioOk(std::string*) {
  ClickAudio(kIdOk);
  return kStepDone;
}

// Each key is matched with its line end, so "NormalizeLufs=-16" does not match "-16.5";
// BitRateIndex=3 from the settings dialog must still be there after the audio keys are written.
int AudioSaved(std::string* why) {
  if (AudioWindowWidget() != nullptr) return kStepWait;
  std::string text = ReadAll(Home("Layerforge.cnf"));
  bool ok = true;
  for (const char* line : {"Normalize=1", "NormalizeLufs=-16", "TruePeakCeiling=-1.5",
                           "OutputSampleRate=48000", "EncoderProfile=1", "CopyrightBit=1",
                           "OriginalBit=0", "BitRateIndex=3"}) {
    ok = ok && text.find(std::string(line) + "\n") != std::string::npos;
  }
  return Expect(ok, why, "Layerforge.cnf holds:\n" + text);
}

int ChooseAbout(std::string*) {
  Later(OpenAbout);
  return kStepDone;
}

// Depth-first search for a widget of the box.
GtkWidget* FindInside(GtkWidget* widget, bool (*match)(GtkWidget*)) {
  if (match(widget)) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkWidget* found = nullptr;
  for (GList* c = children; c != nullptr && found == nullptr; c = c->next) {
    found = FindInside(GTK_WIDGET(c->data), match);
  }
  g_list_free(children);
  return found;
}

// Only a visible image showing the named icon "dialog-information" counts.
bool IsInformationIcon(GtkWidget* w) {
  if (!GTK_IS_IMAGE(w) || !gtk_widget_get_visible(w)) return false;
  const gchar* name = nullptr;
  gtk_image_get_icon_name(GTK_IMAGE(w), &name, nullptr);
  return name != nullptr && std::strcmp(name, "dialog-information") == 0;
}

// The label must hold kAboutText exactly, character for character.
bool IsAboutLabel(GtkWidget* w) {
  return GTK_IS_LABEL(w) && std::strcmp(gtk_label_get_text(GTK_LABEL(w)), kAboutText) == 0;
}

// The text shows the lines of kAboutText as they are, none wrapped again.
int AboutLook(GtkWidget* box, std::string* why) {
  if (FindInside(box, IsInformationIcon) == nullptr) {
    return Expect(false, why, "no information icon");
  }
  GtkWidget* label = FindInside(box, IsAboutLabel);
  if (label == nullptr) return Expect(false, why, "no label with the About text");
  int lines = 1;
  for (const char* p = kAboutText; *p; ++p) lines += *p == '\n';
  int shown = pango_layout_get_line_count(gtk_label_get_layout(GTK_LABEL(label)));
  return Expect(shown == lines, why,
                "the text shows " + std::to_string(shown) + " lines, has " + std::to_string(lines));
}

// Waits for a mapped message dialog, then checks the caption and that the text begins with "MPEG
// Layer 2 encoder" and a blank line, the prefix test being rfind at position 0.
int AnswerAbout(std::string* why) {
  GtkWidget* box = RunningModalDialog();
  if (box == nullptr || !GTK_IS_MESSAGE_DIALOG(box) || !gtk_widget_get_mapped(box)) {
    return kStepWait;
  }
  const char* title = gtk_window_get_title(GTK_WINDOW(box));
  std::string text = MessageDialogText(box);
  if (title == nullptr || std::strcmp(title, kAboutCaption) != 0 ||
      text.rfind("MPEG Layer 2 encoder\n\n", 0) != 0) {
    return Expect(false, why, std::string("About box: ") + (title ? title : "") + " / " + text);
  }
  // AboutLook has already stored its own reason in *why; on any failure the box is left open.
  if (AboutLook(box, why) != kStepDone) return kStepFailed;
  // Answering OK closes the box; AboutClosed waits until no modal dialog runs.
  gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  return kStepDone;
}

int AboutClosed(std::string*) { return RunningModalDialog() == nullptr ? kStepDone : kStepWait; }

// 120 seconds of stereo, 21168000 data bytes, so converting it takes time enough for the close to
// come while the status line still shows it busy.
int DropLongWave(std::string* why) {
  return Expect(DropWave("long.wav", 120), why, "cannot write the WAVE file");
}

// Waits until the status line shows a conversion (or the long file is done
// already); then closes the window as its close box does.
int CloseWhileConverting(std::string* why) {
  // A busy status, or the long file's Ok line when the conversion ended before this step ran, lets
  // the close go ahead; otherwise the step waits.
  bool busy = TextOf(MainWindowControls(), kIdStatus) != kStatusIdle;
  if (!busy && FindLine({"long.wav", "encoded Ok"}) < 0) return kStepWait;
  // A delete event as the close box sends it; the window gets its own reference because freeing
  // the event releases the event's reference to it.
  GdkEvent* event = gdk_event_new(GDK_DELETE);
  event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(MainWindowWidget())));
  gtk_main_do_event(event);
  gdk_event_free(event);
  // The log must still answer after the close, and its last line must end with "<title>
  // terminated".
  GtkLogView* log = MainWindowLog();
  if (log == nullptr) return Expect(false, why, "the window is gone before the check");
  std::string last = log->Line(log->Count() - 1);
  return Expect(EndsWith(last, std::string(ProgramTitle()) + " terminated"), why,
                "last line: " + last);
}

// Run in this order by StartTestSteps: a step giving kStepWait is asked again, kStepFailed stops
// with its reason. Many steps depend on the one before: a window opened, a value typed, a file
// written.
const TestStep kSteps[] = {
    {"main window opens", MainWindowUp},
    {"start line, idle status, title", StartLine},
    {"the log list has the focus", MainFocus},
    {"the window has the program's icon", ProgramIconSet},
    {"every text of the three windows fits its control, with each font", TextsFit},
    {"Options, Settings", ChooseSettings},
    {"settings show the first-start values (Mono halves the bitrates)", SettingsFirstStart},
    {"settings: first focus, Tab order and the Alt+O mnemonic", SettingsKeyboard},
    {"channel buttons relabel the bitrates, the choice stays", ChannelsRelabel},
    {"folders typed, input folder Browse", FillFolders},
    {"folder picker answered with the input folder", AnswerFolderPicker},
    {"the chosen folder is in the edit", FolderChosen},
    {"screenshot layerforge-settings.png", SettingsScreenshot},
    {"OK", SettingsOk},
    {"OK saved Layerforge.cnf", SettingsSaved},
    {"a WAVE file dropped into the input folder", DropTone},
    {"the list shows it converted, the status is idle again", ToneConverted},
    {"screenshot layerforge-main.png", MainScreenshot},
    {"Options, Audio processing", ChooseAudio},
    {"audio processing shows the defaults", AudioFirstStart},
    {"audio processing: Tab order and the Alt+C mnemonic", AudioKeyboard},
    {"OK refuses a target out of range and focuses its edit", AudioRefusesLevel},
    {"normalisation, 48 kHz, the broadcast profile and the copyright bit chosen", AudioChoices},
    {"screenshot layerforge-audio.png", AudioScreenshot},
    {"OK", AudioOk},
    {"OK saved the audio keys beside the others in Layerforge.cnf", AudioSaved},
    {"Options, About", ChooseAbout},
    {"About box: caption, text, information icon, lines wrapped once", AnswerAbout},
    {"About box closed", AboutClosed},
    {"a long WAVE file dropped in", DropLongWave},
    {"closing during the conversion logs the end line", CloseWhileConverting},
};

// After the last step the main window is still closing; the watchdog bounds how long
// RunConverterMainWindow may take to return.
void StepsFinished() { ArmWatchdog("the main window closes"); }

}  // namespace

int RunLayerforgeSelfTest(const char* folder) {
  // All four folders derive from the given one: home, in and out beneath it, created with any
  // missing parents.
  g_folder = folder;
  g_home = g_folder + "/home";
  g_in = g_folder + "/in";
  g_out = g_folder + "/out";
  for (const std::string& dir : {g_home, g_in, g_out}) g_mkdir_with_parents(dir.c_str(), 0755);
  // Configuration, backup and marks files from an earlier run are removed, as are both WAVE files
  // in and out, so the first-start values and conversions checked by the steps come from this run
  // alone.
  for (const char* name : {"Layerforge.cnf", "Layerforge.cnf.bak", "Layerforge.marks", "Orvo.cnf"}) {
    g_remove(Home(name).c_str());
  }
  for (const char* name : {"tone.wav", "long.wav"}) {
    g_remove((g_in + "/" + name).c_str());
    g_remove((g_out + "/" + name).c_str());
  }
  // The home folder must be set before ConverterStartup, so the converter reads and writes its
  // files in the test home.
  SetHomeFolder(g_home.c_str());
  ConverterStartup();
  StartTestSteps(kSteps, std::size(kSteps), StepsFinished);
  // Blocks while the steps run on the user-interface thread until the main window closes; only
  // then is the watchdog disarmed and the pass printed.
  RunConverterMainWindow();
  DisarmWatchdog();
  std::printf("layerforge self-test passed\n");
  return 0;
}
