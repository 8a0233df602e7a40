// The encoder library bound by name, every entry point checked before use, and
// the per-conversion stream whose output is staged until a whole frame is
// there, so an output file only ever receives whole frames.
#include "layerforge/encoder_library.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "common/path.h"
#include "common/text_util.h"
#include "platform/file.h"
#include "platform/home.h"

const char* EncoderLibraryName(int layer);  // encoder_binding.h

namespace {

constexpr int kSamplesPerFrame = 1152;
constexpr int kPathCapacity = static_cast<int>(kPathSize);
constexpr size_t kConfigSize = VENDLE_CONFIG_SIZE_1;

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
void Resolve(LibraryHandle library, const char* name, T* entry, const char** missing) {
  *entry = reinterpret_cast<T>(LibrarySymbol(library, name));
  if (*entry == nullptr && *missing == nullptr) *missing = name;
}

// The encoder folder and the shared libraries, one per kind.
struct SharedLibraries {
  std::mutex lock;
  char folder[kPathCapacity] = "";
  std::shared_ptr<const EncoderLibrary> byLayer[2];  // layer 2, layer 3
  std::string loadedFrom[2];                         // the folder each was loaded with
};

// Made once and never destroyed: a converter thread may still use it while
// the program's static objects are torn down at its exit.
SharedLibraries& Shared() {
  static SharedLibraries& shared = *new SharedLibraries;
  return shared;
}

}  // namespace

std::unique_ptr<EncoderLibrary> EncoderLibrary::Load(int layer, const char* folder) {
  LibraryHandle library = OpenEncoderFile(EncoderLibraryName(layer), folder);
  if (library == nullptr) return nullptr;
  std::unique_ptr<EncoderLibrary> bound(new EncoderLibrary());
  bound->library_ = library;
  const char* missing = nullptr;
  VendleVersion version = nullptr;
  Resolve(library, "beInitStream", &bound->initStream_, &missing);
  Resolve(library, "beEncodeChunk", &bound->encodeChunk_, &missing);
  Resolve(library, "beDeinitStream", &bound->deinitStream_, &missing);
  Resolve(library, "beCloseStream", &bound->closeStream_, &missing);
  Resolve(library, "beVersion", &version, &missing);
  // A library without all five is refused; the caller's one line says so.
  if (missing != nullptr) return nullptr;
  uint8_t bytes[VENDLE_VERSION_SIZE] = {};
  version(bytes);
  bound->kind_ = bytes[2] >= 3 ? 3 : 2;
  static const char kOwnLibrary[] = "vendle2 ";
  bound->concurrent_ =
      std::memcmp(bytes + 8, kOwnLibrary, sizeof kOwnLibrary - 1) == 0;
  return bound;
}

EncoderLibrary::~EncoderLibrary() {
  if (library_ != nullptr) CloseLibrary(library_);
}

EncoderStream::EncoderStream(const EncoderLibrary& library) : library_(library) {}

EncoderStream::~EncoderStream() { Abandon(); }

void EncoderStream::Abandon() {
  if (!open_) return;
  open_ = false;
  uint32_t produced = 0;
  {
    std::unique_lock<std::mutex> guard = library_.CallGuard();
    library_.deinitStream_(stream_, scratch_, &produced);
    library_.closeStream_(stream_);
  }
  staged_ = 0;
}

// Encodes count samples into the staging buffer. False when the library fails
// or the staging buffer lacks the room the library asked for.
bool EncoderStream::EncodeIntoStaging(const int16_t* samples, uint32_t count) {
  if (kStagingSize - staged_ < static_cast<int>(minOutput_)) return false;
  uint32_t produced = 0;
  uint32_t result;
  {
    std::unique_lock<std::mutex> guard = library_.CallGuard();
    result = library_.encodeChunk_(stream_, count, samples, staging_ + staged_, &produced);
  }
  if (result != VENDLE_OK || produced > minOutput_) return false;
  staged_ += static_cast<int>(produced);
  return true;
}

EncoderOpenResult EncoderStream::Open(int frequency, int channels, int jointStereo, int bitrate,
                                      int layer2, const EncoderFlags* flags) {
  Abandon();
  if (frequency <= 0 || bitrate <= 0 || (channels != 1 && channels != 2))
    return EncoderOpenResult::kRefused;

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
  uint32_t initResult;
  {
    std::unique_lock<std::mutex> guard = library_.CallGuard();
    initResult = library_.initStream_(config, &samplesPerChunk, &minOutput, &stream);
  }
  if (initResult != VENDLE_OK) return EncoderOpenResult::kRefused;
  stream_ = stream;
  open_ = true;
  if (minOutput > kStagingSize / 2) {
    // The staging buffer could not give the library the room it asks for.
    Abandon();
    return EncoderOpenResult::kRefused;
  }
  minOutput_ = minOutput;
  channels_ = channels;
  frameSize_ = bitrate * 144000 / frequency;
  staged_ = 0;

  if (library_.kind() == 3) {
    // Later engines start late: lead the stream with silent frames.
    int blocks = channels == 1 ? 4 : 2;
    for (int i = 0; i < blocks; ++i) {
      if (!EncodeIntoStaging(kSilence, static_cast<uint32_t>(channels * kSamplesPerFrame))) {
        Abandon();
        return EncoderOpenResult::kRefused;
      }
    }
  }
  return EncoderOpenResult::kOpened;
}

int EncoderStream::EncodeFrame(const int16_t* samples, uint8_t* out, bool* unsynced) {
  if (unsynced != nullptr) *unsynced = false;
  if (!open_) return 0;
  if (!EncodeIntoStaging(samples, static_cast<uint32_t>(channels_ * kSamplesPerFrame))) return -1;
  if (staged_ < 3) return 0;
  bool padded = (staging_[2] & 0x02) != 0;
  int length = 0;
  if (!padded && staged_ >= frameSize_) {
    length = frameSize_;
  } else if (padded && staged_ > frameSize_) {
    length = frameSize_ + 1;
  } else {
    return 0;
  }
  if (length > kEncoderMaxFrame) return -1;
  std::memcpy(out, staging_, static_cast<size_t>(length));
  std::memmove(staging_, staging_ + length, static_cast<size_t>(staged_ - length));
  staged_ -= length;
  if (unsynced != nullptr) *unsynced = out[0] != 0xFF;
  return length;
}

int EncoderStream::Finish(uint8_t* out) {
  if (!open_) return 0;
  open_ = false;
  int count = staged_;
  std::memcpy(out, staging_, static_cast<size_t>(count));
  staged_ = 0;
  uint32_t produced = 0;
  uint32_t result;
  {
    std::unique_lock<std::mutex> guard = library_.CallGuard();
    result = library_.deinitStream_(stream_, out + count, &produced);
    library_.closeStream_(stream_);
  }
  if (result != VENDLE_OK || produced > minOutput_) return -1;
  return count + static_cast<int>(produced);
}

void SetEncoderLibraryFolder(const char* folder) {
  SharedLibraries& s = Shared();
  std::lock_guard<std::mutex> guard(s.lock);
  CopyText(s.folder, folder != nullptr ? folder : "");
}

void GetEncoderLibraryFolder(char* out, size_t capacity) {
  SharedLibraries& s = Shared();
  std::lock_guard<std::mutex> guard(s.lock);
  CopyText(out, capacity, s.folder);
}

std::shared_ptr<const EncoderLibrary> SharedEncoderLibrary(int layer) {
  SharedLibraries& s = Shared();
  std::lock_guard<std::mutex> guard(s.lock);
  int at = layer == 3 ? 1 : 0;
  if (s.byLayer[at] == nullptr || s.loadedFrom[at] != s.folder) {
    // Let go of the previous one first: the loader would hand out a library
    // still loaded for its bare name. Conversions still running keep the one
    // they were given.
    s.byLayer[at].reset();
    s.byLayer[at] = EncoderLibrary::Load(layer, s.folder);
    s.loadedFrom[at] = s.folder;
  }
  return s.byLayer[at];
}
