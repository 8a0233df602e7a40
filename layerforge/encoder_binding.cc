// The plain encoder functions over one process-wide library and stream, and
// the WAVE-to-MPEG conversion, which encodes through a stream of its own over
// the library the conversions share (encoder_library.h).
#include "layerforge/encoder_binding.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "audio/channel_map.h"
#include "common/log_list.h"
#include "common/path.h"
#include "common/text_util.h"
#include "layerforge/encoder_library.h"
#include "layerforge/wave_file.h"
#include "platform/file.h"
#include "platform/ui_hooks.h"

namespace {

constexpr int kSamplesPerFrame = 1152;
constexpr int kPathCapacity = static_cast<int>(kPathSize);
constexpr int kBlockSamples = 36864;    // 16 frames of 1152 samples, two channels
constexpr int kOutputBytes = 128000;

// The library and stream behind the plain functions (LoadEncoder ... ), under
// one lock. The conversions do not use them: each has its own stream over the
// shared library.
struct Binding {
  std::recursive_mutex lock;
  std::unique_ptr<EncoderStream> stream;    // destroyed before the library
  std::unique_ptr<EncoderLibrary> library;
};

Binding& State() {
  static Binding binding;
  return binding;
}

}  // namespace

const char* EncoderLibraryName(int layer) {
#if defined(_WIN32)
  return layer == 3 ? "Vendle3.Dll" : "Vendle2.Dll";
#else
  return layer == 3 ? "libvendle3.so" : "libvendle2.so";
#endif
}

int LoadEncoder(int layer) {
  Binding& b = State();
  std::lock_guard<std::recursive_mutex> guard(b.lock);
  // A library of either kind is let go first, so no handle is ever lost.
  UnloadEncoder();
  char folder[kPathCapacity];
  GetEncoderLibraryFolder(folder, sizeof folder);
  b.library = EncoderLibrary::Load(layer, folder);
  if (b.library == nullptr) return 0;
  b.stream = std::make_unique<EncoderStream>(*b.library);
  return b.library->kind();
}

int UnloadEncoder() {
  Binding& b = State();
  std::lock_guard<std::recursive_mutex> guard(b.lock);
  b.stream.reset();
  b.library.reset();
  return 0;
}

int OpenEncoderStream(int frequency, int channels, int jointStereo, int bitrate, int layer2,
                      const EncoderFlags* flags) {
  Binding& b = State();
  std::lock_guard<std::recursive_mutex> guard(b.lock);
  if (b.stream == nullptr) return -1;
  return b.stream->Open(frequency, channels, jointStereo, bitrate, layer2, flags) ==
                 EncoderOpenResult::kOpened
             ? 0
             : kEncoderRefused;
}

int EncodeFrame(const int16_t* samples, uint8_t* out) {
  Binding& b = State();
  std::lock_guard<std::recursive_mutex> guard(b.lock);
  if (b.stream == nullptr) return 0;
  bool unsynced = false;
  int length = b.stream->EncodeFrame(samples, out, &unsynced);
  if (unsynced) PlainBeep();  // the front end's hook decides what sounds
  return length;
}

int FinishEncoderStream(uint8_t* out) {
  Binding& b = State();
  std::lock_guard<std::recursive_mutex> guard(b.lock);
  if (b.stream == nullptr) return -1;
  return b.stream->Finish(out);
}

int AbandonEncoderStream() {
  Binding& b = State();
  std::lock_guard<std::recursive_mutex> guard(b.lock);
  if (b.stream == nullptr) return -1;
  b.stream->Abandon();
  return 0;
}

namespace {

// The stream and buffers of one conversion, freed (the stream abandoned) on
// every exit.
struct Conversion {
  explicit Conversion(const EncoderLibrary& library) : stream(library) {}
  EncoderStream stream;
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

ConversionResult EncodeWaveToMpegAs(const char* inPath, const char* outPath, const char* shownPath,
                                    const StreamInfo* request, ProgressCallback progress, void* user,
                                    char* outcome, size_t outcomeCapacity,
                                    const EncodeExtras* extras) {
  int layer = request->layer;
  if (layer != 2 && layer != 3) {
    LogLine("ERROR Parameters wrong: cannot encode MPEG layer %d", layer);
    return ConversionResult::kFailed;
  }
  std::shared_ptr<const EncoderLibrary> library = SharedEncoderLibrary(layer);
  if (library == nullptr) {
    LogLine(layer == 3 ? "ERROR VENDLE3.DLL not found or wrong" : "ERROR VENDLE2.DLL not found or wrong");
    return ConversionResult::kFailed;
  }
  SampleFeed* feed = extras != nullptr ? extras->feed : nullptr;
  SampleTap* tap = extras != nullptr ? extras->tap : nullptr;
  WaveFile in;
  if ((feed != nullptr ? WaveOpenStudioRead(inPath, &in) : WaveOpenRead(inPath, &in)) < 0) {
    LogLine("ERROR %s: %s", inPath, WaveErrorText(in));
    return ConversionResult::kFailed;
  }
  int frequency = feed != nullptr ? feed->OutputFrequency() : in.frequency;
  if (request->frequency != frequency) {
    LogLine("ERROR Sampling frequency conversion not supported %s (%d) --> %s (%d)", inPath,
            static_cast<int>(in.frequency), shownPath, request->frequency);
    WaveClose(&in);
    return ConversionResult::kFailed;
  }
  int channels = request->channels == 1 ? 1 : 2;
  // The stream is opened before the output file exists, so settings that the
  // library refuses leave no empty output behind.
  auto work = std::make_unique<Conversion>(*library);
  if (work->stream.Open(request->frequency, channels, request->jointStereo, request->bitrate,
                        layer == 2, extras != nullptr ? &extras->flags : nullptr) !=
      EncoderOpenResult::kOpened) {
    LogLine("ERROR Encoder refused %d Hz, %d kbps, %s: %s --> %s", request->frequency, request->bitrate,
            channels == 1 ? "mono" : (request->jointStereo ? "joint stereo" : "stereo"), inPath, shownPath);
    WaveClose(&in);
    return ConversionResult::kFailed;
  }
  File out;
  if (out.Open(outPath, FileMode::kWrite, false, FileShare::kRead) != 0) {
    char reason[256];
    SystemErrorText(out.LastError(), reason, sizeof reason);
    LogLine("ERROR %s: Cannot create: %s", shownPath, reason);
    WaveClose(&in);
    return ConversionResult::kFailed;
  }
  long long inputLength = in.file.Size();
  long long total = 0;
  int fileChannels = in.channels;
  size_t frameSamples = static_cast<size_t>(channels) * kSamplesPerFrame;

  auto fail = [&](ConversionResult result = ConversionResult::kFailed) {
    WaveClose(&in);
    out.Close();
    return result;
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
      bool unsynced = false;
      int n = work->stream.EncodeFrame(work->block + start, work->output + produced, &unsynced);
      if (unsynced) PlainBeep();  // the front end's hook decides what sounds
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
        return fail(ConversionResult::kStopped);
      }
    }
    if (!WriteOutput(&out, work->output, produced, shownPath)) return fail();
  }
  if (got < 0) {
    // A read failure in the middle of the data: what was encoded is not the file.
    LogLine("ERROR %s: %s", inPath, WaveErrorText(in));
    return fail();
  }
  int last = work->stream.Finish(work->output);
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
    return ConversionResult::kFailed;
  }
  char line[2 * kPathCapacity + 160];
  ConversionResult result = ConversionResult::kDone;
  if (read < promised || beyond) {
    FormatText(line, sizeof line,
               "INCOMPLETE %s --> %s MPEG software encoded, but the input holds only %lu of the %lu "
               "bytes of audio its header names",
               inPath, shownPath, static_cast<unsigned long>(read),
               static_cast<unsigned long>(promised));
    result = ConversionResult::kIncomplete;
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
  return ConversionCode(EncodeWaveToMpegAs(inPath, outPath, outPath, request, progress, user));
}
