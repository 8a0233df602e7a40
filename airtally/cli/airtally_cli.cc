// airtally-cli: options, the dialog's checks on in-memory controls, the two
// report runs and the messages. Main thread only.
#include "airtally/cli/airtally_cli.h"

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "airtally/control_values.h"
#include "airtally/exports/csv_writer.h"
#include "airtally/exports/export_run.h"
#include "airtally/exports/export_settings.h"
#include "airtally/log_scan.h"
#include "airtally/report_dialog.h"
#include "airtally/report_open.h"
#include "airtally/report_settings.h"
#include "airtally/run_outputs.h"
#include "common/path.h"
#include "common/text_util.h"
#include "common/time_text.h"
#include "platform/file.h"
#include "platform/text_convert.h"
#include "platform/ui_hooks.h"

namespace {

// Printed as it is by --help. The preprocessor picks the paragraph about where the settings are
// read from, and where the export columns are documented, for the platform being built.
constexpr char kHelp[] =
    "Usage: airtally-cli [options]\n"
    "\n"
    "Writes the spots report and the songs report of a period from the daily log\n"
    "files, as the Airtally dialog's \"Create\" does. The settings are read from\n"
#if defined(_WIN32)
    "Orvo.cnf in the home folder (ORVO_HOME, else the program's folder); the\n"
#else
    "Orvo.cnf in the home folder: ORVO_HOME; else ~/.config/orvo of the user\n"
    "running it ($XDG_CONFIG_HOME/orvo; root's own for root) when the\n"
    "program is installed in a system folder; else the program's own folder. The\n"
#endif
    "options below override them for this run only.\n"
    "\n"
    "  --logs FOLDER        folder of the daily log files (DDMMYYYY.log)\n"
    "  --spots FILE         spots report to write; \"\" for none\n"
    "  --songs FILE         songs report to write; \"\" for none\n"
    "  --from D/M/Y         first day of the period (D/M takes this year)\n"
    "  --to D/M/Y           last day of the period\n"
    "  --from-time H:MM     start of the daily time window (empty: 0:00)\n"
    "  --to-time H:MM       end of the daily window, its whole minute included\n"
    "                       (empty: 23:59)\n"
    "  --top 100|1000|all   length of the Top list of the songs report\n"
    "  --only-top           songs report with only the Top list and the total\n"
    "  --no-only-top        songs report with every play (the default)\n"
    "  --spot-details       spots report with every single play\n"
    "  --no-spot-details    spots report with one summary per spot\n"
    "  --data-folder FOLDER folder of the songs catalogue Songs.db\n"
    "  --fields LIST        catalogue fields added to song texts, comma-separated:\n"
    "                       file,compilation,music,lyrics,type,misc (or none)\n"
    "  --plays-csv FILE     plays export (CSV), one row per song play; \"\" for none\n"
    "  --spots-csv FILE     spots export (CSV), one row per spot play; \"\" for none\n"
    "  --titles-csv FILE    titles export (CSV), one row per title with its plays,\n"
    "                       seconds, short plays, first and last play\n"
    "  --missing-csv FILE   completeness check (CSV): every title lacking a column\n"
    "                       of --require\n"
    "  --asrun FOLDER       as-run proofs: a CSV and an HTML page per advertiser\n"
    "  --plays-columns LIST columns of the plays and titles exports by name:\n"
    "                       date,start,duration,seconds,text,artist,title,\n"
    "                       logged_artist,logged_title,file,in_catalogue,station,\n"
    "                       compilation|album,music|composer,lyrics|lyricist,type,\n"
    "                       misc,comments and the names of --column-map\n"
    "  --require LIST       the columns every title must have (--missing-csv)\n"
    "  --column-map LIST    more column names: name=catalogue field, comma-separated\n"
    "                       (\"isrc=Misc. 2,label=Original\")\n"
    "  --station TEXT       the station column and the as-run proofs' station\n"
    "  --asrun-group TEXT   an advertiser is the spot name before TEXT (\"\": one\n"
    "                       proof per spot name)\n"
    "  --csv-bom            UTF-8 exports with a byte order mark (--no-csv-bom)\n"
    "  --csv-raw            texts beginning with = + - @ as they are, for machine\n"
    "                       readers (--no-csv-raw); by default they get a leading '\n"
    "  --csv-encoding utf-8 convert the log texts of the exports to UTF-8 (without\n"
    "                       it their bytes are written as they are)\n"
    "  --log-encoding NAME  code page of the logs for --csv-encoding (default\n"
    "                       windows-1252; utf-8, or a name the system knows)\n"
    "  --csv-delimiter C    field delimiter of the exports: \",\" (default), \";\"\n"
    "                       (seconds then use a decimal comma) or \"tab\"\n"
    "  --open               open both reports in the text viewer when done\n"
    "  --save               write the settings of this run back to Orvo.cnf, as\n"
    "                       the program does when it ends, with the export paths\n"
    "                       and choices (otherwise Orvo.cnf is left untouched)\n"
    "  --help               this text\n"
    "  --version            the program's version\n"
    "\n"
    "The dates are checked as the dialog checks them: a start or end date must be\n"
    "a valid day. A time is taken only as H or H:MM (hours 0-23, minutes 00-59),\n"
    "optionally followed by PM or pm (\"8:15 PM\" is 20:15; 12 PM stays 12:00; AM\n"
    "is not known). Any other time text, such as \"6.30\" (which the dialog would\n"
    "read as 6:00), is refused.\n"
    "\n"
    "A report or export file may not replace a day file of the logs folder (of\n"
    "any date), the catalogue Songs.db of the data folder or its backup\n"
    "Songs.bak, Orvo.cnf or Orvo.cnf.bak, nor another output of the same run.\n"
    "Every output is written to a temporary file beside it and put in place once\n"
    "whole: a run that fails or is cut leaves the previous file as it was. A\n"
    "missing logs folder, or one without a day file of the period, gives a\n"
    "warning on stderr; the (empty) outputs are still written. The exports come\n"
    "from the same reading of the logs as the reports;\n"
#if defined(_WIN32)
    "their columns are described in docs\\exports.txt beside the program.\n"
#else
    "their columns are described in /usr/share/doc/orvo/exports.md.\n"
#endif
    "\n"
    "Exit codes: 0 the reports were written; 1 a report or export could not be\n"
    "created or written whole (the reason follows the message), the songs\n"
    "catalogue asked for by --fields could not be opened (the reports are\n"
    "written without its fields), or --save could not write Orvo.cnf; 2 an\n"
    "option or a value was refused (nothing was written).\n";

// An option that takes a text and stores it in a dialog control. Field is the control's label in
// refusal messages. When path is set, values of kPathSize characters or more are refused, not cut.
struct TextOption {
  const char* name;
  int controlId;
  const char* field;  // for messages
  bool path;          // limited to 259 characters
};
// Searched twice in ParseOptions: first to tell an option that takes a value from an unknown one,
// then to store the value.
constexpr TextOption kTextOptions[] = {
    {"--logs", kIdLogsdir, "Logs folder", true},
    {"--spots", kIdSpots, "Output file for SPOTS", true},
    {"--songs", kIdSongs, "Output file for SONGS", true},
    {"--from", kIdFromDate, "Start date", false},
    {"--to", kIdToDate, "End date", false},
    {"--from-time", kIdFromTime, "Start time", false},
    {"--to-time", kIdToTime, "End time", false},
    {"--data-folder", kIdDataFolder, "Orvo Data folder", true},
};

struct FlagOption {
  const char* name;
  int controlId;
  bool checked;
};
// The on and off forms share one control, so the last of them on the command line wins. Only
// --open also sets CliRun::open.
constexpr FlagOption kFlagOptions[] = {
    {"--only-top", kIdOnlytop, true},         {"--no-only-top", kIdOnlytop, false},
    {"--spot-details", kIdSpotDetails, true}, {"--no-spot-details", kIdSpotDetails, false},
    {"--open", kIdOpenfiles, true},
};

struct FieldName {
  const char* name;
  int controlId;
};
// The words --fields accepts, each naming one check box of the catalogue fields.
constexpr FieldName kFieldNames[] = {
    {"file", kIdFieldFile},   {"compilation", kIdFieldCompilation}, {"music", kIdFieldMusic},
    {"lyrics", kIdFieldLyrics}, {"type", kIdFieldType},           {"misc", kIdFieldMisc},
};

// Controls start as the loaded settings and the options then change them. Save, open and help only
// record what was asked; they are acted on in AirtallyCliMain.
struct CliRun {
  ControlValues controls;
  ExportSettings exports;
  ExportChoices choices;
  bool save = false;
  bool open = false;
  bool help = false;
};

// A control missing from kTextOptions (a Top choice or a field box, say) is named just "field" in
// the refusal.
const char* FieldOfControl(int id) {
  for (const TextOption& o : kTextOptions) {
    if (o.controlId == id) return o.field;
  }
  return "field";
}

// Returns kCliBadInput, so a caller can return its result directly.
int Refused(FILE* err, const char* what, const char* text) {
  std::fprintf(err, "airtally-cli: %s: refused \"%s\"\n", what, text);
  return kCliBadInput;
}

// Only these exact texts are taken; "ALL" is refused.
int ApplyTop(ControlValues* c, const char* value, FILE* err) {
  int id = 0;
  if (std::strcmp(value, "100") == 0) {
    id = kIdTop100;
  } else if (std::strcmp(value, "1000") == 0) {
    id = kIdTop1000;
  } else if (std::strcmp(value, "all") == 0 || std::strcmp(value, "All") == 0) {
    id = kIdTopAll;
  } else {
    return Refused(err, "--top (100, 1000 or all)", value);
  }
  // Exactly one of the three Top controls ends up checked.
  c->SetChecked(kIdTop100, id == kIdTop100);
  c->SetChecked(kIdTop1000, id == kIdTop1000);
  c->SetChecked(kIdTopAll, id == kIdTopAll);
  return kCliOk;
}

// The list replaces the whole choice: every field it does not name is unchecked, even one checked
// in the loaded settings. Empty words and "none" are skipped, so "none" or "" unchecks them all.
int ApplyFields(ControlValues* c, const char* value, FILE* err) {
  bool chosen[sizeof kFieldNames / sizeof kFieldNames[0]] = {};
  std::string_view rest(value);
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    std::string_view word = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (word.empty() || word == "none") continue;
    bool known = false;
    for (size_t i = 0; i < sizeof kFieldNames / sizeof kFieldNames[0]; ++i) {
      // A word named twice just checks its box again.
      if (word == kFieldNames[i].name) chosen[i] = known = true;
    }
    // One unknown word refuses the whole value before any control is changed.
    if (!known) return Refused(err, "--fields (file,compilation,music,lyrics,type,misc)", value);
  }
  for (size_t i = 0; i < sizeof kFieldNames / sizeof kFieldNames[0]; ++i) {
    c->SetChecked(kFieldNames[i].controlId, chosen[i]);
  }
  return kCliOk;
}

// A time text as the command line takes it: H or H:MM, then optionally PM.
// The dialog's reading is looser ("6.30" reads as 6:00); here such a text is
// refused rather than taken as something the user did not mean.
bool IsStrictTimeText(const char* text) {
  // Checks the shape only: "8:15 PM" passes, "6.30" stops at '.' and fails, "123" fails on its
  // third digit.
  const char* p = text;
  if (*p == '\0') return true;  // empty: the whole-day default
  int digits = 0;
  // Counting up to three digits lets a third digit be told apart from the end of the hours.
  while (std::isdigit(static_cast<unsigned char>(*p)) && digits < 3) {
    ++p;
    ++digits;
  }
  if (digits == 0 || digits > 2) return false;
  if (*p == ':') {
    ++p;
    // p[1] is read only when p[0] is a digit, so the check never runs past the terminator.
    if (!std::isdigit(static_cast<unsigned char>(p[0])) ||
        !std::isdigit(static_cast<unsigned char>(p[1]))) {
      return false;
    }
    p += 2;
  }
  if (*p == ' ') ++p;
  // One space is allowed before PM, so "8PM" and "8 pm" both pass. "8 AM" stops at 'A' and fails
  // the final check.
  if ((p[0] == 'P' || p[0] == 'p') && (p[1] == 'M' || p[1] == 'm')) p += 2;
  return *p == '\0';
}

// The caller checks for kCliBadInput and kCliOk first; any other result means the argument belongs
// to the other options.
constexpr int kNotExportOption = -1;

// The export options: those of the exports' table (kept by --save), then the
// format options of one run. Returns kCliOk when argv[*i] was one (and *i
// moved past its value), kCliBadInput when refused, kNotExportOption
// otherwise.
int ApplyExportOption(int argc, const char* const* argv, int* i, CliRun* run, FILE* err) {
  const char* arg = argv[*i];
  for (const ExportSettingRow& row : kExportSettingRows) {
    if (row.kind != ExportSettingKind::kFlag) continue;
    // row.option + 2 skips its "--", so "--no-csv-bom" matches the row "--csv-bom" and sets its
    // flag to 0. A flag takes no value, so *i stays put.
    bool off = std::strncmp(arg, "--no-", 5) == 0 && std::strcmp(arg + 5, row.option + 2) == 0;
    if (!off && std::strcmp(arg, row.option) != 0) continue;
    *ExportFlag(&run->exports, row) = off ? 0 : 1;
    return kCliOk;
  }
  // The text rows come from the exports' table, which --save keeps. The three format options hold
  // for this run only.
  const ExportSettingRow* row = FindExportOption(arg);
  const char* formatOptions[] = {"--csv-encoding", "--log-encoding", "--csv-delimiter"};
  int which = -1;
  for (int k = 0; k < 3; ++k) {
    if (std::strcmp(arg, formatOptions[k]) == 0) which = k;
  }
  if (row == nullptr && which < 0) return kNotExportOption;
  // Checked before *i moves, so a missing value is reported and no argument past argc is read.
  if (*i + 1 >= argc) {
    std::fprintf(err, "airtally-cli: %s needs a value (see --help)\n", arg);
    return kCliBadInput;
  }
  const char* value = argv[++*i];
  if (row != nullptr) {
    if (std::strlen(value) >= kPathSize) {
      std::fprintf(err, "airtally-cli: %s: refused \"%s\" (longer than %zu characters)\n", arg,
                   value, kPathSize - 1);
      return kCliBadInput;
    }
    CopyText(ExportText(&run->exports, *row), kPathSize, value);
    return kCliOk;
  }
  switch (which) {
    case 0:
      // Only a UTF-8 name is accepted, and all it does is turn the conversion on.
      if (!IsUtf8Name(value)) return Refused(err, "--csv-encoding (utf-8)", value);
      run->choices.format.utf8 = true;
      return kCliOk;
    case 1:
      // Too long a name is refused rather than cut, so it cannot be shortened into a different
      // encoding.
      if (std::strlen(value) >= sizeof run->choices.format.logEncoding) {
        return Refused(err, "--log-encoding", value);
      }
      CopyText(run->choices.format.logEncoding, sizeof run->choices.format.logEncoding, value);
      return kCliOk;
    default:
      if (std::strcmp(value, ",") == 0 || std::strcmp(value, ";") == 0) {
        run->choices.format.delimiter = value[0];
      } else if (std::strcmp(value, "tab") == 0 || std::strcmp(value, "\t") == 0) {
        run->choices.format.delimiter = '\t';
      } else {
        return Refused(err, "--csv-delimiter (\",\", \";\" or tab)", value);
      }
      return kCliOk;
  }
}

// A log encoding the exports cannot convert from is refused before anything
// is written.
bool LogEncodingKnown(const CsvFormat& format) {
  // A converter is needed only when the exports convert to UTF-8 from an encoding other than the
  // two names handled directly. Opening one as a probe refuses an unknown name before any output
  // is written.
  if (!format.utf8 || IsCp1252Name(format.logEncoding) || IsUtf8Name(format.logEncoding)) {
    return true;
  }
  TextConverter probe;
  return probe.Open(format.logEncoding) == 0;
}

// Applies the options to the controls, which hold the loaded settings.
int ParseOptions(int argc, const char* const* argv, CliRun* run, FILE* err) {
  // Options apply in order, so a later one overrides an earlier one. --help does not stop the
  // loop, so a bad option after it still refuses the run.
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      run->help = true;
      continue;
    }
    if (std::strcmp(arg, "--save") == 0) {
      run->save = true;
      continue;
    }
    bool done = false;
    for (const FlagOption& f : kFlagOptions) {
      if (std::strcmp(arg, f.name) == 0) {
        run->controls.SetChecked(f.controlId, f.checked);
        // Only --open uses kIdOpenfiles, and nothing sets open back to false.
        if (f.controlId == kIdOpenfiles) run->open = true;
        done = true;
      }
    }
    if (done) continue;
    // May move i past the export option's value.
    int exportOption = ApplyExportOption(argc, argv, &i, run, err);
    if (exportOption == kCliBadInput) return kCliBadInput;
    if (exportOption == kCliOk) continue;
    // Decides between an unknown option and one whose value is missing.
    bool takesValue = std::strcmp(arg, "--top") == 0 || std::strcmp(arg, "--fields") == 0;
    for (const TextOption& o : kTextOptions) takesValue = takesValue || std::strcmp(arg, o.name) == 0;
    if (!takesValue) {
      std::fprintf(err, "airtally-cli: unknown option \"%s\" (see --help)\n", arg);
      return kCliBadInput;
    }
    if (i + 1 >= argc) {
      std::fprintf(err, "airtally-cli: %s needs a value (see --help)\n", arg);
      return kCliBadInput;
    }
    const char* value = argv[++i];
    int r = kCliOk;
    if (std::strcmp(arg, "--top") == 0) {
      r = ApplyTop(&run->controls, value, err);
    } else if (std::strcmp(arg, "--fields") == 0) {
      r = ApplyFields(&run->controls, value, err);
    } else {
      for (const TextOption& o : kTextOptions) {
        if (std::strcmp(arg, o.name) != 0) continue;
        if (o.path && std::strlen(value) >= kPathSize) {
          std::fprintf(err, "airtally-cli: %s: refused \"%s\" (longer than %zu characters)\n",
                       o.field, value, kPathSize - 1);
          return kCliBadInput;
        }
        // Paths are checked for length and times for shape here; dates are stored as they are and
        // left to the dialog's check.
        if ((o.controlId == kIdFromTime || o.controlId == kIdToTime) && !IsStrictTimeText(value)) {
          std::fprintf(err, "airtally-cli: %s: refused \"%s\" (H or H:MM, see --help)\n",
                       o.field, value);
          return kCliBadInput;
        }
        run->controls.SetText(o.controlId, value);
      }
    }
    // r comes from ApplyTop or ApplyFields.
    if (r != kCliOk) return r;
  }
  return kCliOk;
}

// The songs catalogue's complaints (the record database's message boxes)
// name the file and fail the run. Single-threaded, like the whole tool.
FILE* g_catalogueErr = nullptr;
// Set just before the run from the final DataFolder, so the messages name the catalogue the run
// opens.
char g_cataloguePath[kPathSize] = "";
bool g_catalogueFailed = false;

// Any box shown while this hook is installed fails the run, but the reports are still written. A
// null text is printed as empty.
int CatalogueMessage(const char* text, const char* /*caption*/, unsigned /*flags*/) {
  std::fprintf(g_catalogueErr ? g_catalogueErr : stderr, "airtally-cli: songs catalogue \"%s\": %s\n",
               g_cataloguePath, text ? text : "");
  g_catalogueFailed = true;
  return 1;
}


// What became of one output that was not written, with the system's reason.
void PrintFailure(FILE* err, const char* what, const char* path, int result, int code) {
  // This result carries no system reason. Otherwise the reason comes from the code, with "write"
  // for kOutputNotWritten and "create" for the rest.
  if (result == kOutputNotAFile) {
    std::fprintf(err,
                 "airtally-cli: cannot create the %s \"%s\": it is a folder or a device, "
                 "not a file\n",
                 what, path);
    return;
  }
  char reason[256];
  SystemErrorText(code, reason, sizeof reason);
  std::fprintf(err, "airtally-cli: cannot %s the %s \"%s\": %s\n",
               result == kOutputNotWritten ? "write" : "create", what, path, reason);
}

void PrintWritten(FILE* out, const char* what, const char* path) {
  // An empty path means the output was not set, so it is printed as none.
  if (path[0] == '\0') {
    std::fprintf(out, "%s: none (no output file set)\n", what);
  } else {
    std::fprintf(out, "%s: %s\n", what, path);
  }
}

// Where each output went, or why it did not; the totals on stderr.
void PrintRun(const ExportRunLog& log, FILE* out, FILE* err) {
  // In the order of the log: failures go to err, written outputs to out, and then each totals line
  // goes to err.
  for (const OutputOutcome& o : log.outcomes) {
    if (o.result != 0) {
      PrintFailure(err, o.failure, o.path.c_str(), o.result, o.error);
    } else {
      PrintWritten(out, o.name, o.path.c_str());
    }
  }
  for (const std::string& line : log.totals) std::fprintf(err, "airtally-cli: %s\n", line.c_str());
}

int RefusedOutput(FILE* err, const OutputRefusal& refusal) {
  std::fprintf(err, "airtally-cli: %s: refused \"%s\" (%s)\n", refusal.field, refusal.path.c_str(),
               refusal.reason.c_str());
  return kCliBadInput;
}

// ForEachDayFile's callback. Context is the int counter, and only files that exist are counted.
void CountDayFile(const char* path, void* context) {
  if (PathExists(path)) ++*static_cast<int*>(context);
}

// The reports of a folder that is not there, or holds no day of the period,
// are empty: worth a word, not a refusal.
void WarnAboutLogs(const ReportSettings& s, FILE* err) {
  // A folder that is missing gets one warning, and its day files are not counted.
  if (!IsDirectoryPath(s.Logsdir)) {
    std::fprintf(err, "airtally-cli: warning: the logs folder \"%s\" does not exist; the reports "
                      "hold no plays\n", s.Logsdir);
    return;
  }
  int found = 0;
  ForEachDayFile(s.Logsdir, s.FromDate, s.ToDate, CountDayFile, &found);
  if (found == 0) {
    char from[32], to[32];
    std::fprintf(err, "airtally-cli: warning: the logs folder \"%s\" holds no day file of the "
                      "period %s to %s; the reports hold no plays\n", s.Logsdir,
                 FormatDate(s.FromDate, from, sizeof from), FormatDate(s.ToDate, to, sizeof to));
  }
}

}  // namespace

// Loads the settings and export settings, fills the controls, and applies the options. It then
// runs the dialog's checks, the outputs' checks and the encoding check, and returns 2 on any
// refusal before anything is written. Last it runs both reports and the exports with the catalogue
// hook, prints the outcome, and optionally opens the reports and saves.
int AirtallyCliMain(int argc, const char* const* argv, FILE* out, FILE* err) {
  ReportSettings settings;
  (void)LoadReportSettings(&settings);  // without Orvo.cnf the defaults stand
  CliRun run;
  LoadExportSettings(&run.exports);
  // The controls are filled first, so the options override the loaded settings and the dialog's
  // checks see the values as the dialog would.
  ReportDialogFill(&run.controls, settings);
  int r = ParseOptions(argc, argv, &run, err);
  if (r != kCliOk) return r;
  // Help is printed only once every option has parsed, so a refused option wins over --help.
  if (run.help) {
    std::fputs(kHelp, out);
    return kCliOk;
  }
  OutputRefusal refusal;
  // A report path refusal carries its own reason; any other refused control is reported with its
  // label and its text.
  int refused = ReportDialogReadForCreate(&run.controls, &settings, &refusal);
  if (refused == kIdSpots || refused == kIdSongs) return RefusedOutput(err, refusal);
  if (refused != 0) {
    return Refused(err, FieldOfControl(refused), run.controls.Text(refused).c_str());
  }
  // The exports after the reports, against the same inputs and each other.
  if (CheckRunOutputs(settings, &run.exports, &refusal) != 0) return RefusedOutput(err, refusal);
  std::string option, value;
  // On a refusal, option and value name what was refused.
  if (!ReadExportChoices(run.exports, &run.choices, &option, &value)) {
    return Refused(err, option.c_str(), value.c_str());
  }
  if (!LogEncodingKnown(run.choices.format)) {
    return Refused(err, "--log-encoding (not known to the system)",
                   run.choices.format.logEncoding);
  }
  // The warning is worth giving only when at least one output is to be written.
  if (settings.Spots[0] != '\0' || settings.Songs[0] != '\0' || AnyExport(run.exports)) {
    WarnAboutLogs(settings, err);
  }
  // Spots first, then songs, as "Create" runs them.
  JoinPath(g_cataloguePath, sizeof g_cataloguePath, settings.DataFolder, "Songs.db");
  g_catalogueErr = err;
  g_catalogueFailed = false;
  SetMessageBoxHook(CatalogueMessage);
  ExportRunLog log;
  bool written = RunReportsAndExports(settings, run.exports, run.choices, &log);
  // The hook is removed right after the run, so boxes shown later do not count as catalogue
  // failures.
  SetMessageBoxHook(nullptr);
  // The run itself refused an output, so nothing is printed and the exit is 2.
  if (log.refused) return RefusedOutput(err, log.refusal);
  PrintRun(log, out, err);
  // A catalogue complaint fails the run even though the reports were written without its fields.
  bool ok = written && !g_catalogueFailed;
  // The viewer opens only after a run with no failure.
  if (run.open && ok) OpenReports(settings, 1);
  // Saving happens even after a failed run; a failed save turns the result into kCliReportFailed,
  // with the system's reason.
  if (run.save && SaveReportSettings(&settings, nullptr, &run.exports) != 0) {
    char reason[256];
    SystemErrorText(LastSystemError(), reason, sizeof reason);
    std::fprintf(err, "airtally-cli: the settings could not be saved to Orvo.cnf: %s\n", reason);
    ok = false;
  }
  return ok ? kCliOk : kCliReportFailed;
}
