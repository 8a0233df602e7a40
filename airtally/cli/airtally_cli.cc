// airtally-cli: options, the dialog's checks on in-memory controls, the two
// report runs and the messages. Main thread only.
#include "airtally/cli/airtally_cli.h"

#include <cstring>
#include <string>
#include <string_view>

#include "airtally/control_values.h"
#include "airtally/report_dialog.h"
#include "airtally/report_open.h"
#include "airtally/report_settings.h"
#include "common/time_text.h"

namespace {

constexpr char kHelp[] =
    "Usage: airtally-cli [options]\n"
    "\n"
    "Writes the spots report and the songs report of a period from the daily log\n"
    "files, as the Airtally dialog's \"Create\" does. The settings are read from\n"
    "Orvo.cnf in the home folder (the program's folder, or ORVO_HOME); the options\n"
    "below override them for this run only.\n"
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
    "  --open               open both reports in the text viewer when done\n"
    "  --save               write the settings of this run back to Orvo.cnf, as\n"
    "                       the program does when it ends (otherwise Orvo.cnf is\n"
    "                       left untouched)\n"
    "  --help               this text\n"
    "  --version            the program's version\n"
    "\n"
    "The dates and times are checked as the dialog checks them: a start or end\n"
    "date must be a valid day, a time must be H or H:MM (with PM if wanted).\n"
    "\n"
    "Exit codes: 0 the reports were written; 1 a report file could not be\n"
    "created; 2 an option or a value was refused (nothing was written).\n";

struct TextOption {
  const char* name;
  int controlId;
  const char* field;  // for messages
  bool path;          // limited to 259 characters
};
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
constexpr FlagOption kFlagOptions[] = {
    {"--only-top", kIdOnlytop, true},         {"--no-only-top", kIdOnlytop, false},
    {"--spot-details", kIdSpotDetails, true}, {"--no-spot-details", kIdSpotDetails, false},
    {"--open", kIdOpenfiles, true},
};

struct FieldName {
  const char* name;
  int controlId;
};
constexpr FieldName kFieldNames[] = {
    {"file", kIdFieldFile},   {"compilation", kIdFieldCompilation}, {"music", kIdFieldMusic},
    {"lyrics", kIdFieldLyrics}, {"type", kIdFieldType},           {"misc", kIdFieldMisc},
};

struct CliRun {
  ControlValues controls;
  bool save = false;
  bool open = false;
  bool help = false;
};

const char* FieldOfControl(int id) {
  for (const TextOption& o : kTextOptions) {
    if (o.controlId == id) return o.field;
  }
  return "field";
}

int Refused(FILE* err, const char* what, const char* text) {
  std::fprintf(err, "airtally-cli: %s: refused \"%s\"\n", what, text);
  return kCliBadInput;
}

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
  c->SetChecked(kIdTop100, id == kIdTop100);
  c->SetChecked(kIdTop1000, id == kIdTop1000);
  c->SetChecked(kIdTopAll, id == kIdTopAll);
  return kCliOk;
}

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
      if (word == kFieldNames[i].name) chosen[i] = known = true;
    }
    if (!known) return Refused(err, "--fields (file,compilation,music,lyrics,type,misc)", value);
  }
  for (size_t i = 0; i < sizeof kFieldNames / sizeof kFieldNames[0]; ++i) {
    c->SetChecked(kFieldNames[i].controlId, chosen[i]);
  }
  return kCliOk;
}

// Applies the options to the controls, which hold the loaded settings.
int ParseOptions(int argc, const char* const* argv, CliRun* run, FILE* err) {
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
        if (f.controlId == kIdOpenfiles) run->open = true;
        done = true;
      }
    }
    if (done) continue;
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
        run->controls.SetText(o.controlId, value);
      }
    }
    if (r != kCliOk) return r;
  }
  return kCliOk;
}

// Runs one report; prints where it went. Returns false when its file could
// not be created.
bool RunOne(ReportRun report, const ReportSettings& s, const char* path, const char* what,
            FILE* out, FILE* err) {
  if (path[0] == '\0') {
    std::fprintf(out, "%s report: none (no output file set)\n", what);
    return true;
  }
  if (report(s, s.Logsdir, path, s.FromDate, s.ToDate) != 0) {
    std::fprintf(err, "airtally-cli: cannot create the %s report \"%s\"\n", what, path);
    return false;
  }
  std::fprintf(out, "%s report: %s\n", what, path);
  return true;
}

}  // namespace

int AirtallyCliMain(int argc, const char* const* argv, FILE* out, FILE* err) {
  ReportSettings settings;
  LoadReportSettings(&settings);
  CliRun run;
  ReportDialogFill(&run.controls, settings);
  int r = ParseOptions(argc, argv, &run, err);
  if (r != kCliOk) return r;
  if (run.help) {
    std::fputs(kHelp, out);
    return kCliOk;
  }
  int refused = ReportDialogReadForCreate(&run.controls, &settings);
  if (refused != 0) {
    return Refused(err, FieldOfControl(refused), run.controls.Text(refused).c_str());
  }
  // Spots first, then songs, as "Create" runs them.
  bool spotsOk = RunOne(kReportRunners.spots, settings, settings.Spots, "Spots", out, err);
  bool songsOk = RunOne(kReportRunners.songs, settings, settings.Songs, "Songs", out, err);
  bool ok = spotsOk && songsOk;
  if (run.open && ok) OpenReports(settings, 1);
  if (run.save && SaveReportSettings(&settings) != 0) {
    std::fprintf(err, "airtally-cli: the settings could not be saved\n");
  }
  return ok ? kCliOk : kCliReportFailed;
}
