// Encoder library binding and the WAVE-to-MPEG conversion. The library is
// bound by name, every entry point checked before use; its output is staged
// until a whole frame is there, so the output file only ever receives whole
// frames. One binding state per process behind one recursive lock.
#include "layerforge/encoder_binding.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "audio/channel_map.h"
#include "common/log_list.h"
#include "common/path.h"
#include "common/text_util.h"
#include "layerforge/wave_file.h"
#include "platform/file.h"
#include "platform/home.h"
#include "platform/library.h"
#include "platform/ui_hooks.h"
#include "vendle2/encoder_interface.h"

namespace {

constexpr int kSamplesPerFrame = 1152;
constexpr int kStagingSize = 32768;
constexpr int kPathCapacity = static_cast<int>(kPathSize);
constexpr int kBlockSamples = 36864;    // 16 frames of 1152 samples, two channels
constexpr int kOutputBytes = 128000;
constexpr size_t kConfigSize = VENDLE_CONFIG_SIZE_1;

struct Binding {
  std::recursive_mutex lock;
  bool loaded = false;
  int kind = 0;  // engine kind 2 or 3
  LibraryHandle library = nullptr;
  VendleInitStream initStream = nullptr;
  VendleEncodeChunk encodeChunk = nullptr;
  VendleDeinitStream deinitStream = nullptr;
  VendleCloseStream closeStream = nullptr;
  VendleVersion version = nullptr;

  bool streamOpen = false;
  uint32_t stream = 0;
  int channels = 0;
  int frameSize = 0;
  uint32_t minOutput = 0;  // room the library wants behind each output position
  uint8_t staging[kStagingSize];
  int staged = 0;
  uint8_t scratch[kStagingSize];  // output of abandoned streams, dropped
  char folder[kPathCapacity] = "";
};

Binding& State() {
  static Binding binding;
  return binding;
}

const int16_t kSilence[2 * kSamplesPerFrame] = {};

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Loads the first candidate that exists, always by its path: the encoder
// folder (an explicit choice), then the executable's folder. On Linux the bare
// name goes to the loader's own search last, as installed libraries are found
// there; on Windows never, since the current folder and PATH are open to
// anyone.
LibraryHandle OpenEncoderFile(const char* name, const char* folder) {
  const char* folders[] = {folder, ExecutableFolder()};
  for (const char* dir : folders) {
    if (dir == nullptr || dir[0] == '\0') continue;
    char path[kPathCapacity];
    int n = std::snprintf(path, sizeof path, "%s%c%s", dir, PathSeparator(), name);
    if (n < 0 || n >= static_cast<int>(sizeof path) || !PathExists(path)) continue;
    return OpenLibrary(path);
  }
#if defined(_WIN32)
  return nullptr;
#else
  return OpenLibrary(name);
#endif
}

template <typename T>
bool Resolve(LibraryHandle library, const char* name, T* entry, const char** missing) {
  *entry = reinterpret_cast<T>(LibrarySymbol(library, name));
  if (*entry == nullptr && *missing == nullptr) *missing = name;
  return *entry != nullptr;
}

// Ends the open stream: its last bytes go to scratch and are dropped.
void DropStream(Binding& b) {
  if (!b.streamOpen) return;
  b.streamOpen = false;
  uint32_t produced = 0;
  b.deinitStream(b.stream, b.scratch, &produced);
  b.closeStream(b.stream);
  b.staged = 0;
}

// Encodes count samples into the staging buffer. False when the library fails
// or the staging buffer lacks the room the library asked for.
bool EncodeIntoStaging(Binding& b, const int16_t* samples, uint32_t count) {
  if (kStagingSize - b.staged < static_cast<int>(b.minOutput)) return false;
  uint32_t produced = 0;
  uint32_t result = b.encodeChunk(b.stream, count, samples, b.staging + b.staged, &produced);
  if (result != VENDLE_OK || produced > b.minOutput) return false;
  b.staged += static_cast<int>(produced);
  return true;
}

}  // namespace

const char* EncoderLibraryName(int layer) {
#if defined(_WIN32)
  return layer == 3 ? "Vendle3.Dll" : "Vendle2.Dll";
#else
  return layer == 3 ? "libvendle3.so" : "libvendle2.so";
#endif
}

void SetEncoderLibraryFolder(const char* folder) {
  Binding& b = State();
  std::lock_guard<std::recursive_mutex> guard(b.lock);
  std::snprintf(b.folder, sizeof b.folder, "%s", folder != nullptr ? folder : "");
}

int LoadEncoder(int layer) {
  Binding& b = State();
  std::lock_guard<std::recursive_mutex> guard(b.lock);
  // A library of either kind is let go first, so no handle is ever lost.
  UnloadEncoder();

  const char* name = EncoderLibraryName(layer);
  LibraryHandle library = OpenEncoderFile(name, b.folder);
  if (library == nullptr) return 0;
  const char* missing = nullptr;
  Resolve(library, "beInitStream", &b.initStream, &missing);
  Resolve(library, "beEncodeChunk", &b.encodeChunk, &missing);
  Resolve(library, "beDeinitStream", &b.deinitStream, &missing);
  Resolve(library, "beCloseStream", &b.closeStream, &missing);
  Resolve(library, "beVersion", &b.version, &missing);
  // A library without all five is refused; the caller's one line says so.
  if (missing != nullptr) {
    CloseLibrary(library);
    return 0;
  }
  uint8_t version[VENDLE_VERSION_SIZE] = {};
  b.version(version);
  b.library = library;
  b.kind = version[2] >= 3 ? 3 : 2;
  b.loaded = true;
  return b.kind;
}

int UnloadEncoder() {
  Binding& b = State();
  std::lock_guard<std::recursive_mutex> guard(b.lock);
  if (b.loaded) {
    DropStream(b);
    CloseLibrary(b.library);
    b.library = nullptr;
    b.kind = 0;
  }
  b.loaded = false;
  return 0;
}

int OpenEncoderStream(int frequency, int channels, int jointStereo, int bitrate, int layer2,
                      const EncoderFlags* flags) {
  Binding& b = State();
  std::lock_guard<std::recursive_mutex> guard(b.lock);
  if (!b.loaded) return -1;
  DropStream(b);
  if (frequency <= 0 || bitrate <= 0 || (channels != 1 && channels != 2)) return -2;

  EncoderFlags f = flags != nullptr ? *flags : EncoderFlags{};
  uint8_t config[kConfigSize] = {};
  PutLe32(config + 0, f.padding ? 0 : 1);
  PutLe32(config + 4, static_cast<uint32_t>(frequency));
  config[8] = static_cast<uint8_t>(channels == 1 ? 3 : (jointStereo ? 1 : 0));
  config[9] = static_cast<uint8_t>(bitrate);
  config[10] = static_cast<uint8_t>(bitrate >> 8);
  PutLe32(config + 15, f.crc ? 1 : 0);
  PutLe32(config + 19, layer2 && f.copyright ? 1 : 0);
  PutLe32(config + 23, f.original ? 1 : 0);
  PutLe32(config + 27, f.padding ? 0 : 1);
  uint32_t samplesPerChunk = 0;
  uint32_t minOutput = 0;
  uint32_t stream = 0;
  uint32_t result = b.initStream(config, &samplesPerChunk, &minOutput, &stream);
  if (result != VENDLE_OK) return -2;
  b.stream = stream;
  b.streamOpen = true;
  if (minOutput > kStagingSize / 2) {
    // The staging buffer could not give the library the room it asks for.
    DropStream(b);
    return -2;
  }
  b.minOutput = minOutput;
  b.channels = channels;
  b.frameSize = bitrate * 144000 / frequency;
  b.staged = 0;

  if (b.kind == 3) {
    // Later engines start late: lead the stream with silent frames.
    int blocks = channels == 1 ? 4 : 2;
    for (int i = 0; i < blocks; ++i) {
      if (!EncodeIntoStaging(b, kSilence, static_cast<uint32_t>(channels * kSamplesPerFrame))) {
        DropStream(b);
        return -2;
      }
    }
  }
  return 0;
}

int EncodeFrame(const int16_t* samples, uint8_t* out) {
  Binding& b = State();
  std::lock_guard<std::recursive_mutex> guard(b.lock);
  if (!b.loaded || !b.streamOpen) return 0;
  if (!EncodeIntoStaging(b, samples, static_cast<uint32_t>(b.channels * kSamplesPerFrame))) return -1;
  if (b.staged < 3) return 0;
  bool padded = (b.staging[2] & 0x02) != 0;
  int length = 0;
  if (!padded && b.staged >= b.frameSize) {
    length = b.frameSize;
  } else if (padded && b.staged > b.frameSize) {
    length = b.frameSize + 1;
  } else {
    return 0;
  }
  if (length > kEncoderMaxFrame) return -1;
  std::memcpy(out, b.staging, static_cast<size_t>(length));
  std::memmove(b.staging, b.staging + length, static_cast<size_t>(b.staged - length));
  b.staged -= length;
  if (out[0] != 0xFF) PlainBeep();
  return length;
}

int FinishEncoderStream(uint8_t* out) {
  Binding& b = State();
  std::lock_guard<std::recursive_mutex> guard(b.lock);
  if (!b.loaded) return -1;
  if (!b.streamOpen) return 0;
  b.streamOpen = false;
  int count = b.staged;
  std::memcpy(out, b.staging, static_cast<size_t>(count));
  b.staged = 0;
  uint32_t produced = 0;
  uint32_t result = b.deinitStream(b.stream, out + count, &produced);
  b.closeStream(b.stream);
  if (result != VENDLE_OK || produced > b.minOutput) return -1;
  return count + static_cast<int>(produced);
}

int AbandonEncoderStream() {
  Binding& b = State();
  std::lock_guard<std::recursive_mutex> guard(b.lock);
  if (!b.loaded) return -1;
  DropStream(b);
  return 0;
}

namespace {

// Buffers of one conversion, freed on every exit.
struct Conversion {
  int16_t block[kBlockSamples];
  uint8_t output[kOutputBytes];
};

// Folds or spreads the channels in place (mono doubled, stereo averaged);
// returns the new sample count. Both counts are 1 or 2 here (the WAVE reader
// and the request accept no others), so the mapping cannot fail.
size_t ConvertChannels(int16_t* block, size_t samples, int fileChannels, int channels) {
  size_t frames = samples / static_cast<size_t>(fileChannels);
  (void)MapChannels(block, frames, fileChannels, channels, block);
  return fileChannels == channels ? samples : frames * static_cast<size_t>(channels);
}

// Writes the bytes; logs and returns false on failure.
bool WriteOutput(File* out, const uint8_t* data, size_t n, const char* outPath) {
  if (n == 0) return true;
  size_t written = out->Write(data, n);
  if (written == n) return true;
  if (written == 0) {
    LogLine("ERROR writing file %s", outPath);
  } else {
    LogLine("ERROR No more space on disk writing file %s", outPath);
  }
  return false;
}

}  // namespace

int EncodeWaveToMpegAs(const char* inPath, const char* outPath, const char* shownPath,
                       const StreamInfo* request, ProgressCallback progress, void* user,
                       char* outcome, size_t outcomeCapacity, const EncodeExtras* extras) {
  int layer = request->layer;
  if (layer != 2 && layer != 3) {
    LogLine("ERROR Parameters wrong: cannot encode MPEG layer %d", layer);
    return -1;
  }
  if (LoadEncoder(layer) == 0) {
    LogLine(layer == 3 ? "ERROR VENDLE3.DLL not found or wrong" : "ERROR VENDLE2.DLL not found or wrong");
    return -1;
  }
  SampleFeed* feed = extras != nullptr ? extras->feed : nullptr;
  SampleTap* tap = extras != nullptr ? extras->tap : nullptr;
  WaveFile in;
  if ((feed != nullptr ? WaveOpenStudioRead(inPath, &in) : WaveOpenRead(inPath, &in)) < 0) {
    LogLine("ERROR %s: %s", inPath, WaveErrorText());
    UnloadEncoder();
    return -1;
  }
  int frequency = feed != nullptr ? feed->OutputFrequency() : in.frequency;
  if (request->frequency != frequency) {
    LogLine("ERROR Sampling frequency conversion not supported %s (%d) --> %s (%d)", inPath,
            static_cast<int>(in.frequency), shownPath, request->frequency);
    WaveClose(&in);
    UnloadEncoder();
    return -1;
  }
  int channels = request->channels == 1 ? 1 : 2;
  // The stream is opened before the output file exists, so settings that the
  // library refuses leave no empty output behind.
  if (OpenEncoderStream(request->frequency, channels, request->jointStereo, request->bitrate,
                        layer == 2, extras != nullptr ? &extras->flags : nullptr) != 0) {
    LogLine("ERROR Encoder refused %d Hz, %d kbps, %s: %s --> %s", request->frequency, request->bitrate,
            channels == 1 ? "mono" : (request->jointStereo ? "joint stereo" : "stereo"), inPath, shownPath);
    WaveClose(&in);
    UnloadEncoder();
    return -1;
  }
  File out;
  if (out.Open(outPath, FileMode::kWrite, false, FileShare::kRead) != 0) {
    char reason[256];
    SystemErrorText(out.LastError(), reason, sizeof reason);
    LogLine("ERROR %s: Cannot create: %s", shownPath, reason);
    WaveClose(&in);
    UnloadEncoder();
    return -1;
  }
  auto work = std::make_unique<Conversion>();
  long long inputLength = in.file.Size();
  long long total = 0;
  int fileChannels = in.channels;
  size_t frameSamples = static_cast<size_t>(channels) * kSamplesPerFrame;

  auto fail = [&]() {
    WaveClose(&in);
    out.Close();
    UnloadEncoder();
    return -1;
  };

  // 16 frames of the output's channels at a time.
  auto next = [&]() -> long {
    if (feed != nullptr) {
      long frames = feed->Fill(&in, work->block, static_cast<size_t>(kBlockSamples) / 2);
      total = in.position;
      return frames < 0 ? -1 : frames * channels;
    }
    int got = WaveRead(&in, work->block, static_cast<size_t>(fileChannels) * kBlockSamples);
    if (got <= 0) return got;
    total += got;
    return static_cast<long>(ConvertChannels(work->block, static_cast<size_t>(got) / 2, fileChannels, channels));
  };
  long got;
  while ((got = next()) > 0) {
    size_t samples = static_cast<size_t>(got);
    if (tap != nullptr) tap->Take(work->block, samples / static_cast<size_t>(channels), channels);
    size_t produced = 0;
    for (size_t start = 0; start < samples; start += frameSamples) {
      if (samples - start < frameSamples) {
        // The file's last frame: the rest of it is silence.
        std::memset(work->block + samples, 0, (start + frameSamples - samples) * sizeof(int16_t));
      }
      int n = EncodeFrame(work->block + start, work->output + produced);
      if (n < 0) {
        LogLine("ERROR Encoder failed %s --> %s", inPath, shownPath);
        return fail();
      }
      produced += static_cast<size_t>(n);
    }
    if (progress != nullptr) {
      long long percent = inputLength >= 100 ? total / (inputLength / 100) : 100;
      char text[2 * kPathCapacity + 64];
      std::snprintf(text, sizeof text, "Encoding MPEG %d %% %s --> %s", static_cast<int>(percent), inPath,
                    shownPath);
      if (progress(user, text) != 0) {
        LogLine("ABORT %s --> %s", inPath, shownPath);
        return fail();
      }
    }
    if (!WriteOutput(&out, work->output, produced, shownPath)) return fail();
  }
  if (got < 0) {
    // A read failure in the middle of the data: what was encoded is not the file.
    LogLine("ERROR %s: %s", inPath, WaveErrorText());
    return fail();
  }
  int last = FinishEncoderStream(work->output);
  if (last < 0) {
    LogLine("ERROR Encoder failed %s --> %s", inPath, shownPath);
    return fail();
  }
  if (!WriteOutput(&out, work->output, static_cast<size_t>(last), shownPath)) return fail();
  // A data size running past the end of the file: the output holds all the
  // file had, but not what its header promised.
  uint32_t promised = in.dataSize;
  uint32_t read = in.position;
  bool beyond = in.beyondSize;
  WaveClose(&in);
  if (out.Close() != 0) {
    // Buffered bytes that never reached the disk.
    LogLine("ERROR No more space on disk writing file %s", shownPath);
    UnloadEncoder();
    return -1;
  }
  UnloadEncoder();
  char line[2 * kPathCapacity + 160];
  int result = 0;
  if (read < promised || beyond) {
    FormatText(line, sizeof line,
               "INCOMPLETE %s --> %s MPEG software encoded, but the input holds only %lu of the %lu "
               "bytes of audio its header names",
               inPath, shownPath, static_cast<unsigned long>(read),
               static_cast<unsigned long>(promised));
    result = kEncodedIncomplete;
  } else {
    FormatText(line, sizeof line, "%s --> %s MPEG software encoded Ok", inPath, shownPath);
  }
  if (outcome != nullptr) {
    CopyText(outcome, outcomeCapacity, line);
  } else {
    LogLine("%s", line);
  }
  return result;
}

int EncodeWaveToMpeg(const char* inPath, const char* outPath, const StreamInfo* request,
                     ProgressCallback progress, void* user) {
  return EncodeWaveToMpegAs(inPath, outPath, outPath, request, progress, user);
}
