// Airtally.exe driven through dialog 101: "Create" with valid input, each
// refused field, what "Cancel" keeps, and the Top radios and field boxes
// round-tripping through Orvo.cnf.
#include "tests/wine/driver/driver_cases.h"

#include <cstring>

#include "tests/wine/driver/window_driver.h"

namespace {

// Open and NotepadByFullPath find dialog 101 by this caption within the started program's process,
// so the caption the program shows must match this text.
constexpr char kTitle[] = "Orvo Airtally (December 31st, 2000)";
// Control ids of dialog 101.
constexpr int kCreate = 1, kCancel = 2, kLogsdir = 1000, kSpots = 1002, kSongs = 1003;
constexpr int kFromDate = 1006, kToDate = 1007, kFromTime = 1008, kToTime = 1011;
// kTop100, kTop1000 and kTopAll act as one radio group: TopAndFieldsRoundTrip checks that clicking
// 1000 clears All. Their choice is saved as Airtally/Top, while kMusic, kMisc and kFile are saved
// together as Airtaly/DumpFields.
constexpr int kOpenfiles = 1009, kOnlytop = 1010, kTop100 = 1014, kTop1000 = 1015;
constexpr int kTopAll = 1023, kDataFolder = 1016, kMusic = 1013, kMisc = 1021, kFile = 1022;

// The thirteen Orvo.cnf keys, spelled and ordered as the program writes them. KeysInOrder walks
// this table line by line and ExpectValue looks keys up by these exact spellings, so reordering or
// respelling an entry breaks those checks.
constexpr const char* kKeys[] = {
    "Airtally/Logsdir",    "Airtally/Spots",     "Airtally/Songs",   "Airtally/Openfiles",
    "Airtally/Onlytop",    "Airtally/Top",       "Airtaly/SpotDetails", "Airtaly/FromDate",
    "Airtaly/ToDate",      "Airtaly/FromTime",   "Airtaly/ToTime",   "Airtaly/DataFolder",
    "Airtaly/DumpFields"};

// One started Airtally.exe and its dialog. context is held by reference and must outlive the Run,
// and dialog stays null until Open, or the caller, finds the window.
struct Run {
  Run(const DriverContext& c, const std::string& h) : context(c), home(h) {}
  const DriverContext& context;
  std::string home;
  Program program;
  HWND dialog = nullptr;
};

bool Open(Run* run) {
  // home is passed as the program's folder, and every later read of Orvo.cnf or the reports uses
  // that same home.
  if (!run->program.Start(run->context.bin + "\\Airtally.exe", run->home)) {
    return Fail("Airtally.exe does not start");
  }
  run->dialog = WaitWindow(run->program.Id(), kTitle);
  // Fail always returns false, so this is true only when the dialog was found. Several functions
  // here end with the same idiom.
  return run->dialog != nullptr || Fail("dialog 101 does not appear");
}

// Presses a button that ends the dialog and waits for the program to end.
bool Finish(Run* run, int button) {
  if (!PostClick(run->dialog, button)) return Fail("cannot press the button");
  // Only a button that closes dialog 101 belongs here, because WaitExit waits for the whole
  // process to end. A button that leaves the dialog open makes this fail once the wait runs out.
  return run->program.WaitExit() || Fail("the program does not end (the dialog stayed open)");
}

// The value of key in the home folder's Orvo.cnf; false when absent.
bool ConfigValue(const std::string& home, const char* key, std::string* value) {
  std::string text;
  if (!ReadFile(home + "\\Orvo.cnf", &text)) return false;
  // Both the prefix and the text get a leading newline, so a key matches only at a line start, the
  // first line included. For example, with "A=1\r\nB=2" and key B, "\nB=" is found at 5, start is
  // 8, end is npos, and the value is "2". A key that is only the tail of another key never
  // matches.
  std::string prefix = std::string("\n") + key + "=";
  text.insert(0, "\n");
  size_t at = text.find(prefix);
  if (at == std::string::npos) return false;
  size_t start = at + prefix.size();
  size_t end = text.find_first_of("\r\n", start);
  *value = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  return true;
}

bool ExpectValue(const std::string& home, const char* key, const std::string& wanted) {
  std::string value;
  if (!ConfigValue(home, key, &value)) return Fail(std::string(key) + " is not in Orvo.cnf");
  if (value == wanted) return true;
  return Fail(std::string(key) + "=" + value + ", wanted " + wanted);
}

// The thirteen keys, in table order, as the lines of a new Orvo.cnf.
bool KeysInOrder(const std::string& home) {
  std::string text;
  if (!ReadFile(home + "\\Orvo.cnf", &text)) return Fail("no Orvo.cnf");
  // One CR LF anywhere is enough to pass here. The loop below steps by LF alone and checks only
  // that each line starts with its key and "=".
  if (text.find("\r\n") == std::string::npos) return Fail("Orvo.cnf lines do not end in CR LF");
  size_t at = 0;
  for (const char* key : kKeys) {
    std::string line = std::string(key) + "=";
    if (text.compare(at, line.size(), line) != 0) {
      return Fail("Orvo.cnf: " + line + " not where expected");
    }
    // The scan moves to the start of the next line. Lines after the thirteenth are not examined.
    at = text.find('\n', at);
    if (at == std::string::npos) return Fail("Orvo.cnf ends early");
    ++at;
  }
  return true;
}

bool ValidPeriod(HWND d) {
  // A known good week with both time fields empty, so a refused case fails only on the field it
  // changes. The && chain stops at the first SetText that fails.
  return SetText(d, kFromDate, "15/07/2002") && SetText(d, kToDate, "21/07/2002") &&
         SetText(d, kFromTime, "") && SetText(d, kToTime, "");
}

// A first start: the defaults, the typing aid, "Create" writes both reports.
bool CreateReports(const DriverContext& context) {
  Run run(context, context.out + "\\airtally-create");
  if (!MakeFolder(run.home) || !Open(&run)) return false;
  HWND d = run.dialog;
  // The home was just made and holds no Orvo.cnf, so the dialog must show the first-start choices:
  // Open files checked, Top 100 chosen and All not.
  if (!Checked(d, kOpenfiles) || !Checked(d, kTop100) || Checked(d, kTopAll)) {
    return Fail("a first start does not show the defaults");
  }
  // The source literal is two backslashes, so the default logs folder must begin like a network
  // path.
  if (ItemText(d, kLogsdir).compare(0, 2, "\\\\") != 0) return Fail("no server logs folder");
  // Eight digits typed into the start date must be shown with the slashes put in, as 15/07/2002.
  if (!SetText(d, kFromDate, "15072002")) return Fail("cannot type the start date");
  if (ItemText(d, kFromDate) != "15/07/2002") {
    return Fail("typed 15072002, shows " + ItemText(d, kFromDate));
  }
  SetText(d, kToDate, "21/07/2002");
  SetText(d, kLogsdir, context.samples + "\\logs");
  SetText(d, kSpots, run.home + "\\spots.txt");
  SetText(d, kSongs, run.home + "\\songs.txt");
  SetText(d, kDataFolder, run.home);
  // Click toggles the box and turns the default Open files off, which is why Orvo.cnf must later
  // hold Airtally/Openfiles=0.
  Click(d, kOpenfiles);  // no Notepad
  if (!Screenshot(context.out, "airtally-win32", d)) return Fail("no screenshot");
  if (!Finish(&run, kCreate)) return false;

  std::string songs, spots;
  if (!ReadFile(run.home + "\\songs.txt", &songs) || !ReadFile(run.home + "\\spots.txt", &spots)) {
    return Fail("a report is missing");
  }
  if (songs.find("Top 100") == std::string::npos ||
      songs.find("Total songs time") == std::string::npos) {
    return Fail("the songs report lacks its Top list or total");
  }
  if (spots.find("Spot name: ") == std::string::npos) return Fail("the spots report lists no spot");
  // Both time fields were left empty, yet Orvo.cnf must hold FromTime 1 and ToTime 1440.
  // KeysInOrder also requires a freshly written file in table order.
  return KeysInOrder(run.home) && ExpectValue(run.home, "Airtally/Openfiles", "0") &&
         ExpectValue(run.home, "Airtaly/FromTime", "1") &&
         ExpectValue(run.home, "Airtaly/ToTime", "1440");
}

// "Create" with a refused field: focus on it, its text selected, the dialog stays.
bool Refused(HWND d, int id, const char* text) {
  if (!ValidPeriod(d) || !SetText(d, id, text)) return Fail("cannot type");
  if (!Click(d, kCreate)) return Fail("\"Create\" blocked");
  if (!IsWindowVisible(d)) return Fail(std::string("dialog closed on ") + text);
  // A refusal has to put the focus on the very field that held the bad text.
  if (FocusOf(d) != Item(d, id)) return Fail(std::string("focus not on the field of ") + text);
  DWORD start = 0, end = 0;
  // The whole text must be selected, from 0 to its length. For example, "12:61" gives 0 to 5, and
  // the empty start date gives 0 to 0.
  if (!Selection(d, id, &start, &end) || start != 0 || end != std::strlen(text)) {
    return Fail(std::string("text not selected: ") + text);
  }
  return true;
}

bool RefusedFields(const DriverContext& context) {
  Run run(context, context.out + "\\airtally-refused");
  if (!MakeFolder(run.home) || !Open(&run)) return false;
  HWND d = run.dialog;
  // The logs folder is pointed at an existing folder, so only the date and time fields are left to
  // refuse.
  SetText(d, kLogsdir, run.home);
  if (!Refused(d, kFromDate, "31/4/2002") || !Refused(d, kToDate, "32/7/2002") ||
      !Refused(d, kFromTime, "25:00") || !Refused(d, kToTime, "12:61") ||
      !Refused(d, kFromDate, "")) {
    return false;
  }
  // A refused start date, then "Cancel": the refused value is kept.
  if (!Refused(d, kFromDate, "31/4/2002") || !Finish(&run, kCancel)) return false;
  // again reuses run.home, so it starts from the Orvo.cnf that the cancelled run left behind.
  Run again(context, run.home);
  if (!Open(&again)) return false;
  // After Cancel, the refused start date comes back on the next start as "#ERROR#" in place of the
  // typed text.
  if (ItemText(again.dialog, kFromDate) != "#ERROR#") {
    return Fail("the refused start date shows as " + ItemText(again.dialog, kFromDate));
  }
  return Finish(&again, kCancel);
}

// "Cancel" copies back only "Open files when done" and the three paths.
bool CancelKeepsPaths(const DriverContext& context) {
  Run run(context, context.out + "\\airtally-cancel");
  if (!MakeFolder(run.home) || !Open(&run)) return false;
  HWND d = run.dialog;
  // The data folder shown at start is kept, because after Cancel Orvo.cnf must still hold it even
  // though C:\data was typed.
  std::string dataFolder = ItemText(d, kDataFolder);
  SetText(d, kLogsdir, "C:\\elsewhere");
  SetText(d, kSongs, "C:\\songs.txt");
  SetText(d, kDataFolder, "C:\\data");
  Click(d, kOpenfiles);
  Click(d, kOnlytop);
  Click(d, kTopAll);
  if (!Finish(&run, kCancel)) return false;
  // Logsdir, Songs and Openfiles keep the edits made before Cancel. Onlytop and Top are expected
  // as 0 although both were clicked.
  return KeysInOrder(run.home) && ExpectValue(run.home, "Airtally/Logsdir", "C:\\elsewhere") &&
         ExpectValue(run.home, "Airtally/Songs", "C:\\songs.txt") &&
         ExpectValue(run.home, "Airtally/Openfiles", "0") &&
         ExpectValue(run.home, "Airtally/Onlytop", "0") &&
         ExpectValue(run.home, "Airtally/Top", "0") &&
         ExpectValue(run.home, "Airtaly/DataFolder", dataFolder);
}

// "All" and two field boxes survive a restart; "1000" then replaces "All".
bool TopAndFieldsRoundTrip(const DriverContext& context) {
  Run run(context, context.out + "\\airtally-top");
  if (!MakeFolder(run.home) || !Open(&run)) return false;
  HWND d = run.dialog;
  // ValidPeriod's result is ignored here. A refused period would keep the dialog open, and Finish
  // would then fail.
  ValidPeriod(d);
  SetText(d, kLogsdir, context.samples + "\\logs");
  Click(d, kOpenfiles);
  Click(d, kTopAll);
  Click(d, kMusic);
  Click(d, kMisc);
  if (!Finish(&run, kCreate)) return false;
  // All is saved as 1000000, and with Music and Misc checked the field boxes are saved as 36.
  if (!ExpectValue(run.home, "Airtally/Top", "1000000") ||
      !ExpectValue(run.home, "Airtaly/DumpFields", "36")) {
    return false;
  }
  // The restart uses the same home, so the saved Top and field boxes must show again.
  Run again(context, run.home);
  if (!Open(&again)) return false;
  d = again.dialog;
  if (!Checked(d, kTopAll) || Checked(d, kTop100) || !Checked(d, kMusic) || !Checked(d, kMisc) ||
      Checked(d, kFile)) {
    return Fail("the saved choices do not come back");
  }
  Click(d, kTop1000);
  Click(d, kMisc);
  if (Checked(d, kTopAll)) return Fail("\"All\" stays checked beside \"1000\"");
  if (!Finish(&again, kCreate)) return false;
  // With 1000 chosen and Misc cleared while Music stays checked, Top becomes 1000 and DumpFields
  // drops from 36 to 4.
  return ExpectValue(run.home, "Airtally/Top", "1000") &&
         ExpectValue(run.home, "Airtaly/DumpFields", "4");
}

// Passed to MatchNotepad through EnumWindows' LPARAM. found counts the matching windows, and close
// makes each match also get WM_CLOSE.
struct NotepadSearch {
  int found = 0;
  bool close = false;
};

BOOL CALLBACK MatchNotepad(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<NotepadSearch*>(param);
  char title[256] = "";
  GetWindowTextA(window, title, sizeof title);
  // A window matches only if it is visible and its title names Notepad and one of the two report
  // files.
  if (IsWindowVisible(window) && std::strstr(title, "Notepad") != nullptr &&
      (std::strstr(title, "spots.txt") != nullptr || std::strstr(title, "songs.txt") != nullptr)) {
    ++search->found;
    if (search->close) PostMessageA(window, WM_CLOSE, 0, 0);
  }
  // Returning TRUE keeps EnumWindows going over every top-level window, so both report windows are
  // counted.
  return TRUE;
}

// Notepad windows on the two reports; closes them when close is set.
int NotepadWindows(bool close) {
  NotepadSearch search;
  search.close = close;
  EnumWindows(MatchNotepad, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// "Open files when done" starts the system's Notepad by its full path: a
// notepad.exe beside the program or in its current folder is never started.
bool NotepadByFullPath(const DriverContext& context) {
  std::string root = context.out + "\\airtally-notepad";
  std::string app = root + "\\app";
  // root is the home and is passed as the current folder. Open is not used because the program
  // must run from the copy in app.
  Run run(context, root);
  if (!MakeFolder(root) || !MakeFolder(app)) return Fail("no folders");
  std::string planted = context.bin + "\\planted_program.exe";
  // A notepad.exe is placed both beside the copied Airtally.exe and in the current folder. Only
  // the system's Notepad may run.
  if (!CopyFileA((context.bin + "\\Airtally.exe").c_str(), (app + "\\Airtally.exe").c_str(), FALSE) ||
      !CopyFileA(planted.c_str(), (app + "\\notepad.exe").c_str(), FALSE) ||
      !CopyFileA(planted.c_str(), (root + "\\notepad.exe").c_str(), FALSE)) {
    return Fail("cannot plant the programs");
  }
  // Marks left by an earlier run are removed, so only a start during this run can fail the checks
  // below.
  DeleteFileA((app + "\\notepad.exe.ran").c_str());
  DeleteFileA((root + "\\notepad.exe.ran").c_str());
  if (!run.program.Start(app + "\\Airtally.exe", root)) return Fail("Airtally.exe does not start");
  run.dialog = WaitWindow(run.program.Id(), kTitle);
  if (run.dialog == nullptr) return Fail("dialog 101 does not appear");
  HWND d = run.dialog;
  if (!Checked(d, kOpenfiles)) return Fail("\"Open files\" is not checked on a first start");
  if (!ValidPeriod(d)) return Fail("cannot type the period");
  SetText(d, kLogsdir, context.samples + "\\logs");
  SetText(d, kSpots, root + "\\spots.txt");
  SetText(d, kSongs, root + "\\songs.txt");
  SetText(d, kDataFolder, root);
  if (!Finish(&run, kCreate)) return false;
  // Both Notepads come up; the planted programs would have left their marks.
  DWORD start = GetTickCount();
  while (NotepadWindows(false) < 2 && GetTickCount() - start < kWaitMs) Sleep(100);
  int shown = NotepadWindows(true);
  if (FileExists(app + "\\notepad.exe.ran")) return Fail("notepad.exe beside the program ran");
  if (FileExists(root + "\\notepad.exe.ran")) return Fail("notepad.exe of the current folder ran");
  if (shown < 2) return Fail("the system's Notepad did not show both reports");
  return true;
}

// "Exports..." of the system menu: the dialog built from the exports' table
// keeps its choices in Orvo.cnf, and "Create" writes them with the reports
// and says where they went.
bool ExportsFromSystemMenu(const DriverContext& context) {
  constexpr UINT kSysCommandExports = 0x0110;
  constexpr int kTitlesCsv = 1104, kStation = 1116, kSave = 1;  // the table's rows 2 and 8
  std::string home = context.out + "\\airtally-exports";
  if (!MakeFolder(home)) return Fail("no home folder");
  Run run(context, home);
  if (!Open(&run)) return false;
  HWND d = run.dialog;
  // The command id is posted as WM_SYSCOMMAND's wParam, standing for the system menu's
  // "Exports..." item.
  if (!PostMessageA(d, WM_SYSCOMMAND, kSysCommandExports, 0)) return Fail("cannot send the command");
  HWND exports = WaitWindow(run.program.Id(), "Exports");
  if (exports == nullptr) return Fail("the Exports dialog does not appear");
  Screenshot(context.out, "airtally-exports", exports);
  std::string titles = home + "\\titles.csv";
  if (!SetText(exports, kTitlesCsv, titles) || !SetText(exports, kStation, "Radio Wine")) {
    return Fail("cannot type into the Exports dialog");
  }
  // The Exports choices are checked in Orvo.cnf right after Save, before any Create.
  if (!PostClick(exports, kSave) || !WaitGone(exports)) return Fail("Save does not close it");
  if (!ExpectValue(home, "Airtally/TitlesCsv", titles) ||
      !ExpectValue(home, "Airtally/Station", "Radio Wine")) {
    return false;
  }
  if (!ValidPeriod(d)) return Fail("cannot type the period");
  SetText(d, kLogsdir, context.samples + "\\logs");
  SetText(d, kSpots, home + "\\spots.txt");
  SetText(d, kSongs, home + "\\songs.txt");
  // Click toggles the box, so it is pressed only when the box is checked, which keeps Notepad from
  // starting.
  if (Checked(d, kOpenfiles)) Click(d, kOpenfiles);
  if (!PostClick(d, kCreate)) return Fail("cannot press Create");
  // The Exports dialog is already gone (WaitGone above), so this window titled "Exports" is the
  // message about where the exports went.
  HWND message = WaitWindow(run.program.Id(), "Exports");
  if (message == nullptr) return Fail("no message says where the exports went");
  // PostClick's result is not checked. If the message stays open, WaitExit below reports that the
  // program did not end.
  PostClick(message, IDOK);
  if (!run.program.WaitExit()) return Fail("the program does not end");
  std::string text;
  // The titles export must exist and begin with "Text,".
  if (!ReadFile(titles, &text) || text.compare(0, 5, "Text,") != 0) {
    return Fail("the titles export is missing or not the standard columns");
  }
  return true;
}

}  // namespace

// Appends the six cases in this order. Each case makes its own home under the output folder.
void AddAirtallyCases(std::vector<DriverCase>* cases) {
  cases->push_back({"airtally: Create writes both reports", CreateReports});
  cases->push_back({"airtally: refused fields", RefusedFields});
  cases->push_back({"airtally: Cancel keeps the paths only", CancelKeepsPaths});
  cases->push_back({"airtally: Top and field boxes round trip", TopAndFieldsRoundTrip});
  cases->push_back({"airtally: Notepad by its full path", NotepadByFullPath});
  cases->push_back({"airtally: Exports... from the system menu", ExportsFromSystemMenu});
}
