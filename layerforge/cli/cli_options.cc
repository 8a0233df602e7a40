// Parsing of layerforge-cli's command line.
#include "layerforge/cli/cli_options.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "common/text_util.h"

// The --help text. The two #if pairs give Windows and other systems their own account of how new
// files are marked and where the home folder is. The ranges it quotes (1 to 3600, 1 to 8, -70 to
// -5, -9 to 0) are also written into TakeValueOption's messages as plain text, so a change to a
// limit constant means changing both.
const char kCliHelp[] =
    "Usage: layerforge-cli [OPTION]... [--once]\n"
    "       layerforge-cli [OPTION]... probe FILE\n"
    "       layerforge-cli [OPTION]... convert IN OUT\n"
    "       layerforge-cli [OPTION]... decode IN OUT.wav\n"
    "\n"
    "Watches the input folder and converts every new WAVE or MPEG audio file into\n"
    "an MPEG-1 Layer II file in the output folder, as the Layerforge Converter\n"
    "window does. A file is new when it was written, copied or replaced since the\n"
#if defined(_WIN32)
    "converter last tried it: its archive attribute is set. Where the attribute\n"
    "cannot be cleared (a read-only share or medium), Layerforge.marks in the home\n"
    "folder keeps the file's mark instead, so a restart does not convert it again.\n"
#else
    "converter last tried it; the marks are kept in Layerforge.marks in the home\n"
    "folder, so a restart does not convert files again.\n"
#endif
    "\n"
#if defined(_WIN32)
    "The settings come from Layerforge.cnf in the home folder: the folder named by\n"
    "ORVO_HOME, else the program's own folder.\n"
#else
    "The settings come from Layerforge.cnf in the home folder: the folder named by\n"
    "ORVO_HOME; else, for a program installed in a system folder (/usr/bin), the\n"
    "folder orvo in the configuration folder of the user running it:\n"
    "~/.config/orvo ($XDG_CONFIG_HOME/orvo when set; root's own for root);\n"
    "else the program's own folder, when the user owns it (a portable copy). The\n"
    "service keeps its home in /var/lib/orvo.\n"
#endif
    "\n"
    "Without a settings file the defaults are in force: no folders (the converter\n"
    "waits), 32 kbit/s mono, outputs keep the input's extension, originals kept.\n"
    "For broadcast, save a setting once, for example:\n"
    "  layerforge-cli --in IN --out OUT --bitrate 256 --channels stereo\n"
    "                 --extension mp2 --save\n"
    "The start of every run logs the settings in force.\n"
    "\n"
    "Options override the settings for this run:\n"
    "  --in DIR          input folder watched for new files\n"
    "  --out DIR         output folder that receives the MPEG files\n"
    "  --bitrate KBPS    bitrate of the output: 64 96 112 128 160 192 224 256 320 384\n"
    "                    for stereo; 32 48 56 64 80 96 112 128 160 192 for mono\n"
    "  --channels MODE   mono, stereo or joint (joint keeps the source's layout)\n"    "                    The saved bitrate is a position in the list, so\n"
    "                    --channels alone can change it (position 8 is 256 kbit/s\n"
    "                    stereo, 128 kbit/s mono); the converter then says which\n"
    "                    bitrate follows. Give --bitrate with it to be sure.\n"
    "  --delete          delete each original after a complete conversion\n"
    "  --keep            keep the originals\n"
    "  --extension EXT   give outputs this extension instead of the input's\n"
    "                    (--extension \"\" keeps the input's name)\n"
    "  --encoder-dir DIR look for the encoder library in DIR first\n"
    "  --quiet-seconds N take a new file once it has been quiet N seconds (1 to\n"
    "                    3600; QuietSeconds in Layerforge.cnf, default 5); a WAVE\n"
    "                    whose header has no sizes yet waits six times as long\n"
    "  --jobs N          convert up to N files at once (1 to 8; ConversionsAtOnce in\n"
    "                    Layerforge.cnf, default 1: one after another); the outputs\n"
    "                    are the same, a batch is done sooner on several cores\n"
    "\n"
    "Audio processing (saved with --save; every conversion's loudness is logged\n"
    "and added to Layerforge-loudness.csv in the home folder either way):\n"
    "  --normalize LUFS  bring each file to this loudness, -70 to -5 (for example\n"
    "                    -23); the input is read twice. --normalize off: as it is\n"
    "  --true-peak DBTP  the true peak that the normalising gain may not pass,\n"
    "                    -9 to 0 (default -1); the gain is lowered to keep it\n"
    "  --sample-rate HZ  resample every input to 32000, 44100 or 48000 Hz (from\n"
    "                    8 to 192 kHz); --sample-rate input: keep its frequency\n"
    "  --profile NAME    broadcast: no padding, CRC on, the copyright and original\n"
    "                    bits set as chosen; standard: as before\n"
    "  --copyright on|off\n"
    "                    the copyright bit of the broadcast profile's frames\n"
    "                    (CopyrightBit in Layerforge.cnf, default off)\n"
    "  --original on|off the original bit of the broadcast profile's frames\n"
    "                    (OriginalBit in Layerforge.cnf, default off)\n"
    "\n"
    "  --save            write the settings, with the overrides, to Layerforge.cnf\n"
    "  --once            make one pass over the input folder and exit; passes are\n"
    "                    repeated a second apart while new files wait to be quiet\n"
    "  --help            show this text\n"
    "  --version         show the program's version\n"
    "\n"
    "Without a subcommand the converter watches the input folder until Ctrl-C (or\n"
    "SIGTERM) ends it; a conversion under way is then cut short and its file is\n"
    "taken again on the next run. Log lines go to standard output, the status line\n"
    "to standard error (rewritten in place on a terminal).\n"
    "\n"
    "Inputs taken: WAVE files of PCM (8, 16, 24, 32-bit integer or 32, 64-bit\n"
    "float) at 32, 44.1 or 48 kHz (others with --sample-rate), mono or stereo;\n"
    "MPEG audio (Layer II or III), raw or inside a WAVE file. Other files are\n"
    "logged as errors and left as they are.\n"
    "\n"    "Subcommands work on one file with the settings' bitrate and channels:\n"
    "  probe FILE        describe the audio stream of FILE\n"
    "  convert IN OUT    convert IN (WAVE or MPEG) into the MPEG Layer II file OUT\n"
    "  decode IN OUT.wav decode the MPEG audio file IN into a 16-bit WAVE file\n"
    "\n"
    "Exit status: 0 success; 1 a file failed (with --once: any file of the pass);\n"
    "2 wrong usage or no folders set.\n";

namespace {

// Formats a one-argument message into error and returns false, so a caller can write return
// Fail(...) in one line; messages with two arguments call FormatText directly.
bool Fail(char* error, size_t capacity, const char* format, const char* what) {
  FormatText(error, capacity, format, what);
  return false;
}

// One subcommand word with the number of files it takes. ParseCliArguments uses the table twice:
// to recognise the word, then, after every argument is read, to check the file count.
struct Subcommand {
  const char* name;
  CliCommand command;
  int files;
};

constexpr Subcommand kSubcommands[] = {
    {"probe", CliCommand::kProbe, 1},
    {"convert", CliCommand::kConvert, 2},
    {"decode", CliCommand::kDecode, 2},
};

// A number within [low, high], the whole text read.
// A whole number in [low, high], the whole text; *out is left alone otherwise.
bool ParseWhole(const char* text, long low, long high, int* out) {
  // strtol skips leading blanks and takes a sign, so " 8" and "+8" pass. end == text refuses an
  // empty or non-numeric text, and a nonzero *end refuses trailing characters: "5s" stops at 's'.
  // The range is checked on the long before narrowing to int.
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < low || value > high) return false;
  *out = static_cast<int>(value);
  return true;
}

bool ParseNumber(const char* text, double low, double high, double* out) {
  char* end = nullptr;
  // strtod also accepts exponents, hex and inf, which the range check then bounds. The negated
  // form !(v >= low && v <= high) refuses NaN too, since every comparison with NaN is false.
  // "-23dB" stops at 'd' and is refused.
  double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(v >= low && v <= high)) return false;
  *out = v;
  return true;
}

// Options that take a value: the field each fills.
bool TakeValueOption(const char* name, const char* value, CliOptions* o, char* error,
                     size_t capacity) {
  // The fields keep the argv pointers themselves, not copies, so the strings must live as long as
  // the CliOptions.
  if (std::strcmp(name, "--in") == 0) {
    o->inDir = value;
  } else if (std::strcmp(name, "--out") == 0) {
    o->outDir = value;
  } else if (std::strcmp(name, "--extension") == 0) {
    // Only one leading dot is dropped: ".mp2" becomes "mp2". An empty value has '\0' at [0] and is
    // kept as the empty string.
    o->extension = value[0] == '.' ? value + 1 : value;
  } else if (std::strcmp(name, "--encoder-dir") == 0) {
    o->encoderDir = value;
  } else if (std::strcmp(name, "--bitrate") == 0) {
    // This only bounds the number. Whether the bitrate is offered depends on the channel choice
    // and is checked later, in ApplyCliOverrides.
    if (!ParseWhole(value, 1, 1000, &o->bitrateKbps)) {
      return Fail(error, capacity, "--bitrate wants a number of kbps, not \"%s\"", value);
    }
  } else if (std::strcmp(name, "--quiet-seconds") == 0) {
    if (!ParseWhole(value, kMinQuietSeconds, kMaxQuietSeconds, &o->quietSeconds)) {
      return Fail(error, capacity, "--quiet-seconds wants 1 to 3600 seconds, not \"%s\"", value);
    }
  } else if (std::strcmp(name, "--jobs") == 0) {
    if (!ParseWhole(value, kMinConversionsAtOnce, kMaxConversionsAtOnce, &o->jobs)) {
      return Fail(error, capacity, "--jobs wants 1 to 8 conversions at once, not \"%s\"", value);
    }
  } else if (std::strcmp(name, "--normalize") == 0) {
    double lufs = 0;
    if (std::strcmp(value, "off") == 0) {
      // "off" sets normalize to 0 and leaves normalizeLufs alone, so applying it keeps the saved
      // target.
      o->normalize = 0;
    } else if (ParseNumber(value, kMinTargetLufs, kMaxTargetLufs, &lufs)) {
      o->normalize = 1;
      o->normalizeLufs = lufs;
    } else {
      return Fail(error, capacity, "--normalize wants -70 to -5 LUFS or off, not \"%s\"", value);
    }
  } else if (std::strcmp(name, "--true-peak") == 0) {
    // truePeak is written only when the text parses and is in range. The separate flag exists
    // because 0 is a valid ceiling and cannot serve as a keep-the-setting marker.
    if (!ParseNumber(value, kMinTruePeakCeiling, kMaxTruePeakCeiling, &o->truePeak)) {
      return Fail(error, capacity, "--true-peak wants -9 to 0 dBTP, not \"%s\"", value);
    }
    o->haveTruePeak = true;
  } else if (std::strcmp(name, "--sample-rate") == 0) {
    // -1 marks no match. "input" and each offered rate are compared as exact text with the rate's
    // decimal form, so "48000" matches but "48k" or "048000" does not.
    o->sampleRate = -1;
    if (std::strcmp(value, "input") == 0) o->sampleRate = kSampleRateAsInput;
    for (int rate : kOutputSampleRates) {
      if (std::strcmp(value, std::to_string(rate).c_str()) == 0) o->sampleRate = rate;
    }
    if (o->sampleRate < 0) {
      return Fail(error, capacity, "--sample-rate wants 32000, 44100, 48000 or input, not \"%s\"",
                  value);
    }
  } else if (std::strcmp(name, "--profile") == 0) {
    if (std::strcmp(value, "standard") == 0) {
      o->profile = 0;
    } else if (std::strcmp(value, "broadcast") == 0) {
      o->profile = 1;
    } else {
      return Fail(error, capacity, "--profile wants broadcast or standard, not \"%s\"", value);
    }
  } else if (std::strcmp(name, "--copyright") == 0 || std::strcmp(name, "--original") == 0) {
    int* bit = name[2] == 'c' ? &o->copyrightBit : &o->originalBit;
    if (std::strcmp(value, "on") == 0) {
      *bit = 1;
    } else if (std::strcmp(value, "off") == 0) {
      *bit = 0;
    } else {
      FormatText(error, capacity, "%s wants on or off, not \"%s\"", name, value);
      return false;
    }
  } else if (std::strcmp(name, "--channels") == 0) {
    if (std::strcmp(value, "mono") == 0) {
      // Joint maps to index 3; no option word here produces index 2.
      o->channelsIndex = 0;
    } else if (std::strcmp(value, "stereo") == 0) {
      o->channelsIndex = 1;
    } else if (std::strcmp(value, "joint") == 0) {
      o->channelsIndex = 3;
    } else {
      return Fail(error, capacity, "--channels wants mono, stereo or joint, not \"%s\"", value);
    }
  } else {
    // Reached only for a name that IsValueOption lists but no branch above handles.
    return Fail(error, capacity, "unknown option %s (see --help)", name);
  }
  return true;
}

// Must list exactly the names TakeValueOption handles. A name listed here without a branch ends in
// "unknown option", and a branch not listed here is never reached.
bool IsValueOption(const char* name) {
  for (const char* known :
       {"--in", "--out", "--extension", "--encoder-dir", "--bitrate", "--channels",
        "--quiet-seconds", "--normalize", "--true-peak", "--sample-rate", "--profile",
        "--copyright", "--original", "--jobs"}) {
    if (std::strcmp(name, known) == 0) return true;
  }
  return false;
}

}  // namespace

// The first argument is skipped. Options may come before or after the subcommand and its files.
// The first word that is not an option must be a subcommand, and every later word is a file.
int ParseCliArguments(int argc, const char* const* argv, CliOptions* options, char* error,
                      size_t capacity) {
  *options = CliOptions{};
  // Options are reset first, so a CliOptions reused across calls keeps nothing of an earlier
  // parse.
  error[0] = '\0';
  const char* files[3] = {nullptr, nullptr, nullptr};
  int fileCount = 0;
  bool haveCommand = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    // Help returns at once with 0. Arguments after it are not read, and any bad argument before it
    // has already returned -1.
    if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
      options->command = CliCommand::kHelp;
      return 0;
    } else if (std::strcmp(a, "--once") == 0) {
      options->once = true;
    } else if (std::strcmp(a, "--save") == 0) {
      options->save = true;
    } else if (std::strcmp(a, "--delete") == 0) {
      options->deleteAfter = 1;
    } else if (std::strcmp(a, "--keep") == 0) {
      options->deleteAfter = 0;
    } else if (IsValueOption(a)) {
      if (i + 1 >= argc) {
        FormatText(error, capacity, "%s wants a value", a);
        return -1;
      }
      // The next argument is taken as the value before any check for a leading dash, so
      // "--normalize -23" reads -23 as the value.
      if (!TakeValueOption(a, argv[++i], options, error, capacity)) return -1;
    } else if (a[0] == '-' && a[1] != '\0') {
      FormatText(error, capacity, "unknown option %s (see --help)", a);
      return -1;
    } else if (!haveCommand) {
      bool found = false;
      for (const Subcommand& s : kSubcommands) {
        if (std::strcmp(a, s.name) == 0) {
          options->command = s.command;
          found = true;
        }
      }
      if (!found) {
        FormatText(error, capacity, "unknown command \"%s\" (see --help)", a);
        return -1;
      }
      haveCommand = true;
    } else {
      // Up to three files are kept, one more than any subcommand takes, so a surplus of one gets
      // the subcommand's "wants N files" message; a fourth is refused here.
      if (fileCount == 3) {
        FormatText(error, capacity, "too many files");
        return -1;
      }
      files[fileCount++] = a;
    }
  }
  if (haveCommand) {
    for (const Subcommand& s : kSubcommands) {
      // The file count is checked before --once, so "convert a --once" reports the missing file
      // first.
      if (s.command == options->command && s.files != fileCount) {
        FormatText(error, capacity, "%s wants %d file%s", s.name, s.files, s.files == 1 ? "" : "s");
        return -1;
      }
    }
    // Only two files are copied out; a third can only reach this point if the count check above
    // failed.
    options->args[0] = files[0];
    options->args[1] = files[1];
    if (options->once) {
      FormatText(error, capacity, "--once is for watching, not for a subcommand");
      return -1;
    }
  }
  return 0;
}

int ApplyCliOverrides(const CliOptions& o, ConverterSettings* s, char* error, size_t capacity) {
  error[0] = '\0';
  struct TextOverride {
    const char* value;
    char* field;
    const char* option;
  } texts[] = {{o.inDir, s->InDir, "--in"},
               {o.outDir, s->OutDir, "--out"},
               {o.extension, s->Extension, "--extension"}};
  for (const TextOverride& t : texts) {
    if (t.value == nullptr) continue;
    // A text of kSettingTextSize characters or more is refused before it is copied. Fields earlier
    // in the table are by then already replaced in *s.
    if (std::strlen(t.value) >= kSettingTextSize) {
      FormatText(error, capacity, "%s: at most 259 characters", t.option);
      return -1;
    }
    CopyText(t.field, kSettingTextSize, t.value);
  }
  if (o.deleteAfter >= 0) s->DeleteAfterConversion = static_cast<int8_t>(o.deleteAfter);
  // Channels are applied before the bitrate, so the lookup below sees the channel choice that
  // results from this run.
  if (o.channelsIndex >= 0) s->ChannelsIndex = static_cast<int8_t>(o.channelsIndex);
  if (o.bitrateKbps > 0) {
    // Only index 0 counts as mono; stereo and joint (1 and 3) both use the full table values.
    bool mono = s->ChannelsIndex == 0;
    int found = -1;
    for (int i = 0; i < kBitrateCount; ++i) {
      // Mono compares against half of each entry. In the tests 128 kbit/s is index 3 for stereo
      // but index 7 for mono, whose entry is 256. If several entries matched, the last one would
      // win.
      if ((mono ? kBitrateTable[i] / 2 : kBitrateTable[i]) == o.bitrateKbps) found = i;
    }
    if (found < 0) {
      FormatText(error, capacity, "--bitrate %d is not offered for %s (see --help)", o.bitrateKbps,
                 mono ? "mono" : "stereo");
      return -1;
    }
    s->BitRateIndex = static_cast<int8_t>(found);
  }
  return 0;
}

// Each field is replaced only when its option was given. --normalize off clears Normalize but
// keeps TargetLufs, and --sample-rate input stores kSampleRateAsInput.
void ApplyCliAudioOverrides(const CliOptions& o, AudioSettings* a) {
  if (o.normalize >= 0) a->Normalize = o.normalize == 1;
  if (o.normalize == 1) a->TargetLufs = o.normalizeLufs;
  if (o.haveTruePeak) a->TruePeakCeiling = o.truePeak;
  if (o.sampleRate >= 0) a->OutputSampleRate = o.sampleRate;
  if (o.profile >= 0) a->Profile = o.profile == 1 ? EncoderProfile::kBroadcast : EncoderProfile::kStandard;
  if (o.copyrightBit >= 0) a->CopyrightBit = o.copyrightBit == 1;
  if (o.originalBit >= 0) a->OriginalBit = o.originalBit == 1;
  if (o.jobs > 0) a->ConversionsAtOnce = o.jobs;
}
