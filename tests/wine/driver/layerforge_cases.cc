// Layerforge.exe driven through its main window, the settings dialog, the
// audio processing dialog and the About box: the start line, the settings
// dialog's relabelling and saving, a WAVE and an MPEG file dropped into the
// input folder and converted, the audio settings' checks and saving, closing.
// Under Wine the archive attribute cannot be cleared; the marks file then keeps
// each file's mark, so a kept file converts once (the second case checks).
#include <cstring>
#include <string>

#include "tests/wine/driver/driver_cases.h"
#include "tests/wine/driver/window_driver.h"

namespace {

constexpr char kTitlePrefix[] = "Layerforge Converter v1.00 ";
constexpr int kOk = 1, kCancel = 2, kLogList = 1000, kStatus = 1002;
constexpr int kSettings = 40001, kAbout = 40002, kAudio = 40003;
constexpr int kNormalize = 1101, kTarget = 1102, kCeiling = 1103;
constexpr int kAsInput = 1110, kRate48 = 1113;
constexpr int kStandard = 1120, kBroadcast = 1121, kCopyright = 1122, kOriginal = 1123;
constexpr int kInDir = 1030, kOutDir = 1031, kDelete = 1017, kExtension = 1019;
constexpr int kBitrateFirst = 1004, kBitrateLast = 1013, kBitrate128 = 1007;
constexpr int kMono = 1015, kStereo = 1016;
constexpr DWORD kConversionMs = 60000;
constexpr unsigned kAboutTextId = 0xFFFF;  // the message box's text

bool Gone(const std::string& path) { return !FileExists(path); }

bool Labels(HWND s, const char* first, const char* last) {
  return ItemText(s, kBitrateFirst) == first && ItemText(s, kBitrateLast) == last;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& line : lines) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

// A Layer II frame header of MPEG-1 at the start of the file.
bool IsLayerTwo(const std::string& path) {
  std::string bytes;
  if (!ReadFile(path, &bytes) || bytes.size() < 4) return false;
  unsigned char b0 = static_cast<unsigned char>(bytes[0]);
  unsigned char b1 = static_cast<unsigned char>(bytes[1]);
  return b0 == 0xFF && (b1 & 0xFE) == 0xFC;
}

// The size of the data chunk of a WAVE file; -1 without one.
long long WaveDataBytes(const std::string& path) {
  std::string bytes;
  if (!ReadFile(path, &bytes) || bytes.size() < 12) return -1;
  auto le32 = [&](size_t at) {
    unsigned long long v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    unsigned long long size = le32(at + 4);
    if (bytes.compare(at, 4, "data") == 0) return static_cast<long long>(size);
    at += 8 + size + (size & 1);
  }
  return -1;
}

// A stereo 128 kbps output at 44.1 kHz holds one frame of 417 or 418 bytes
// for every 1152 samples of the source, the last one padded with silence.
bool WholeOutput(const std::string& wave, const std::string& mpeg) {
  long long data = WaveDataBytes(wave);
  std::string out;
  if (data <= 0 || !ReadFile(mpeg, &out)) return false;
  long long frames = (data / 4 + 1151) / 1152;
  long long size = static_cast<long long>(out.size());
  return size >= frames * 417 && size <= frames * 418;
}

bool Convert(const DriverContext& context) {
  std::string home = context.out + "\\layerforge";
  std::string in = home + "\\in", out = home + "\\out";
  if (!MakeFolder(home) || !MakeFolder(in) || !MakeFolder(out)) return Fail("no folders");
  Program program;
  if (!program.Start(context.bin + "\\Layerforge.exe", home)) return Fail("no start");
  HWND main = WaitWindow(program.Id(), kTitlePrefix, true);
  if (main == nullptr) return Fail("the main window does not appear");
  if (ItemText(main, kStatus) != "Status: Idle") return Fail("status " + ItemText(main, kStatus));
  std::vector<std::string> lines = ListLines(main, kLogList);
  if (lines.empty() || lines[0].find(kTitlePrefix) == std::string::npos ||
      lines[0].size() < 8 || lines[0].compare(lines[0].size() - 8, 8, " started") != 0) {
    return Fail("no start line in the list");
  }
  // A first start says that no settings were saved, then which are in force.
  if (lines.size() < 3 || lines[1].find("No saved settings in ") == std::string::npos ||
      lines[2].find("   Settings: ") == std::string::npos) {
    std::string shown;
    for (const std::string& line : lines) shown += "\n    " + line;
    return Fail("the start does not state the settings in force:" + shown);
  }

  // Settings: Mono labels first, Stereo relabels, the choices are saved.
  if (!PostCommand(main, kSettings)) return Fail("cannot send Settings");
  HWND s = WaitWindow(program.Id(), "Settings");
  if (s == nullptr) return Fail("the settings dialog does not appear");
  if (!Checked(s, kMono) || !Checked(s, kBitrateFirst) || !Labels(s, "32", "192")) {
    return Fail("the settings dialog does not show a first start's choices");
  }
  Click(s, kStereo);
  if (!Labels(s, "64", "384")) return Fail("Stereo does not relabel the bitrates");
  Click(s, kMono);
  if (!Labels(s, "32", "192")) return Fail("Mono does not relabel the bitrates");
  Click(s, kStereo);
  Click(s, kBitrate128);
  Click(s, kDelete);
  SetText(s, kInDir, in);
  SetText(s, kOutDir, out);
  SetText(s, kExtension, "mp2");
  if (!Screenshot(context.out, "layerforge-settings-win32", s)) return Fail("no screenshot");
  if (!PostClick(s, kOk) || !WaitGone(s)) return Fail("OK does not close the settings");
  std::string config;
  ReadFile(home + "\\Layerforge.cnf", &config);
  if (config != "InDir=" + in + "\r\nOutDir=" + out +
                    "\r\nDeleteAfterConversion=1\r\nBitRateIndex=3\r\nChannelsIndex=1\r\n"
                    "Extension=mp2\r\n") {
    return Fail("Layerforge.cnf holds:\n" + config);
  }

  // A WAVE file, then the MPEG output of it under a new name.
  if (!CopyFileA((context.samples + "\\wave\\tone-stereo-44k.wav").c_str(),
                 (in + "\\tone.wav").c_str(), FALSE)) {
    return Fail("cannot copy the WAVE sample");
  }
  if (!WaitFor(Gone, in + "\\tone.wav", kConversionMs) || !IsLayerTwo(out + "\\tone.mp2")) {
    return Fail("the WAVE file was not converted");
  }
  if (!WholeOutput(context.samples + "\\wave\\tone-stereo-44k.wav", out + "\\tone.mp2")) {
    return Fail("the output of the WAVE file is not of its length");
  }
  if (!CopyFileA((out + "\\tone.mp2").c_str(), (in + "\\second.mp2").c_str(), FALSE)) {
    return Fail("cannot copy the output");
  }
  if (!WaitFor(Gone, in + "\\second.mp2", kConversionMs) || !IsLayerTwo(out + "\\second.mp2")) {
    return Fail("the MPEG file was not converted");
  }
  // The outcome's line follows the deletion of the input file: wait for it.
  DWORD start = GetTickCount();
  for (;;) {
    lines = ListLines(main, kLogList);
    if (lines.size() >= 3 && HasLine(lines, "tone.wav") && HasLine(lines, "second.mp2")) break;
    if (GetTickCount() - start > kConversionMs) {
      return Fail("the list does not tell of both conversions");
    }
    Sleep(100);
  }
  if (!Screenshot(context.out, "layerforge-win32", main)) return Fail("no screenshot");

  // The About box, then closing.
  if (!PostCommand(main, kAbout)) return Fail("cannot send About");
  HWND about = WaitWindow(program.Id(), "About Layerforge Converter");
  if (about == nullptr) return Fail("no About box");
  if (ItemText(about, kAboutTextId).compare(0, 20, "MPEG Layer 2 encoder") != 0) {
    return Fail("the About box says " + ItemText(about, kAboutTextId));
  }
  if (!PostCommand(about, kOk) || !WaitGone(about)) return Fail("the About box stays");
  if (!PostCommand(main, kCancel)) return Fail("cannot close");
  return program.WaitExit() || Fail("the program does not end");
}

int CountLines(const std::vector<std::string>& lines, const std::string& a, const std::string& b) {
  int n = 0;
  for (const std::string& line : lines) {
    if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) ++n;
  }
  return n;
}

// Originals kept: a file converts once, and the passes after it leave it be,
// also where its archive attribute cannot be cleared (always under Wine): the
// marks file then keeps its mark, and one line says so.
bool ConvertsOnce(const DriverContext& context) {
  std::string home = context.out + "\\layerforge-once";
  std::string in = home + "\\in", out = home + "\\out";
  if (!MakeFolder(home) || !MakeFolder(in) || !MakeFolder(out)) return Fail("no folders");
  if (!WriteFile(home + "\\Layerforge.cnf",
                 "InDir=" + in + "\r\nOutDir=" + out +
                     "\r\nDeleteAfterConversion=0\r\nBitRateIndex=3\r\nChannelsIndex=1\r\n"
                     "Extension=mp2\r\n")) {
    return Fail("cannot write Layerforge.cnf");
  }
  Program program;
  if (!program.Start(context.bin + "\\Layerforge.exe", home)) return Fail("no start");
  HWND main = WaitWindow(program.Id(), kTitlePrefix, true);
  if (main == nullptr) return Fail("the main window does not appear");
  if (!CopyFileA((context.samples + "\\wave\\tone-stereo-44k.wav").c_str(),
                 (in + "\\jingle.wav").c_str(), FALSE)) {
    return Fail("cannot copy the WAVE sample");
  }
  DWORD start = GetTickCount();
  std::vector<std::string> lines;
  for (;;) {
    lines = ListLines(main, kLogList);
    if (CountLines(lines, "jingle.wav -->", "encoded Ok") > 0) break;
    if (GetTickCount() - start > kConversionMs) return Fail("jingle.wav was not converted");
    Sleep(100);
  }
  Sleep(3500);  // three more passes
  lines = ListLines(main, kLogList);
  int converted = CountLines(lines, "jingle.wav -->", "encoded Ok");
  if (converted != 1) return Fail("jingle.wav converted " + std::to_string(converted) + " times");
  int told = CountLines(lines, "jingle.wav: ", "archive attribute cannot be cleared");
  bool stuck = FileExists(home + "\\Layerforge.marks");
  if (told != (stuck ? 1 : 0)) {
    return Fail("the stuck attribute was told " + std::to_string(told) + " times");
  }
  if (!PostCommand(main, kCancel)) return Fail("cannot close");
  return program.WaitExit() || Fail("the program does not end");
}

// The audio processing dialog: the defaults at first, a target out of range
// refused on its edit (focused, selected), the choices saved as their keys.
bool AudioProcessing(const DriverContext& context) {
  std::string home = context.out + "\\layerforge-audio";
  if (!MakeFolder(home)) return Fail("no folder");
  Program program;
  if (!program.Start(context.bin + "\\Layerforge.exe", home)) return Fail("no start");
  HWND main = WaitWindow(program.Id(), kTitlePrefix, true);
  if (main == nullptr) return Fail("the main window does not appear");
  if (!PostCommand(main, kAudio)) return Fail("cannot send Audio processing");
  HWND a = WaitWindow(program.Id(), "Audio processing");
  if (a == nullptr) return Fail("the audio processing dialog does not appear");
  if (Checked(a, kNormalize) || ItemText(a, kTarget) != "-23" || ItemText(a, kCeiling) != "-1" ||
      !Checked(a, kAsInput) || !Checked(a, kStandard) || Checked(a, kCopyright) ||
      Checked(a, kOriginal)) {
    return Fail("the dialog does not show the defaults; target " + ItemText(a, kTarget));
  }
  SetText(a, kTarget, "-3");
  Click(a, kOk);
  DWORD start = 0, end = 0;
  if (!IsWindow(a) || !IsWindowVisible(a)) return Fail("OK took a target of -3 LUFS");
  if (FocusOf(a) != Item(a, kTarget) || !Selection(a, kTarget, &start, &end) || start != 0 ||
      end != 2) {
    return Fail("the refused target is not focused and selected");
  }
  Click(a, kNormalize);
  SetText(a, kTarget, "-16");
  SetText(a, kCeiling, "-1.5");
  Click(a, kRate48);
  Click(a, kBroadcast);
  Click(a, kCopyright);
  if (!Screenshot(context.out, "layerforge-audio-win32", a)) return Fail("no screenshot");
  if (!PostClick(a, kOk) || !WaitGone(a)) return Fail("OK does not close the dialog");
  std::string config;
  ReadFile(home + "\\Layerforge.cnf", &config);
  for (const char* line : {"Normalize=1", "NormalizeLufs=-16", "TruePeakCeiling=-1.5",
                           "OutputSampleRate=48000", "EncoderProfile=1", "CopyrightBit=1",
                           "OriginalBit=0"}) {
    if (config.find(std::string(line) + "\r\n") == std::string::npos) {
      return Fail("Layerforge.cnf holds:\n" + config);
    }
  }
  if (!PostCommand(main, kCancel)) return Fail("cannot close");
  return program.WaitExit() || Fail("the program does not end");
}

}  // namespace

void AddLayerforgeCases(std::vector<DriverCase>* cases) {
  cases->push_back({"layerforge: settings, two conversions, About, close", Convert});
  cases->push_back({"layerforge: a kept file converts once", ConvertsOnce});
  cases->push_back({"layerforge: audio processing, a refused level, saving", AudioProcessing});
}
