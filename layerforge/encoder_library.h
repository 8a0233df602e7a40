// The encoder library as objects: an EncoderLibrary is one loaded library with
// its five entry points resolved up front; an EncoderStream is one encoding
// stream of one conversion over it, staging the library's output until a whole
// frame is there. The converter loads each kind of library once
// (SharedEncoderLibrary) and gives every conversion a stream of its own.
//
// Threads: a loaded EncoderLibrary is only read, so any number of threads use
// it at once; an EncoderStream belongs to one thread at a time. Streams of
// our own library encode at the same time; the calls into any other library
// are made one at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "layerforge/encode_extras.h"
#include "platform/library.h"
#include "vendle2/encoder_interface.h"

// Room that EncodeFrame and Finish may fill.
constexpr int kEncoderMaxFrame = 4096;
constexpr int kEncoderFinishRoom = 32768 + 16384;

// What opening a stream did.
enum class [[nodiscard]] EncoderOpenResult {
  kOpened,
  kRefused,  // the library refused the configuration; no stream is open
};

class EncoderLibrary {
 public:
  // Loads the library for layer (2 or 3) from folder (nullptr or "": none),
  // then the executable's folder, then (not on Windows) the loader's search
  // path, and resolves all five entry points. nullptr when no library is found
  // or one lacks an entry point.
  static std::unique_ptr<EncoderLibrary> Load(int layer, const char* folder);
  ~EncoderLibrary();
  EncoderLibrary(const EncoderLibrary&) = delete;
  EncoderLibrary& operator=(const EncoderLibrary&) = delete;

  // 2 or 3: 3 when the engine's major version is 3 or more.
  int kind() const { return kind_; }

 private:
  friend class EncoderStream;
  EncoderLibrary() = default;

  // Every call into the library holds callLock_ unless the library is our
  // own, which encodes streams on several threads at once: another library
  // was never asked to.
  std::unique_lock<std::mutex> CallGuard() const {
    return concurrent_ ? std::unique_lock<std::mutex>() : std::unique_lock<std::mutex>(callLock_);
  }

  LibraryHandle library_ = nullptr;
  int kind_ = 0;
  bool concurrent_ = false;
  mutable std::mutex callLock_;
  VendleInitStream initStream_ = nullptr;
  VendleEncodeChunk encodeChunk_ = nullptr;
  VendleDeinitStream deinitStream_ = nullptr;
  VendleCloseStream closeStream_ = nullptr;
};

class EncoderStream {
 public:
  // The library must outlive the stream.
  explicit EncoderStream(const EncoderLibrary& library);
  ~EncoderStream();  // abandons an open stream
  EncoderStream(const EncoderStream&) = delete;
  EncoderStream& operator=(const EncoderStream&) = delete;

  // Configures a new stream (an open one is abandoned first). flags (nullptr:
  // the defaults) set CRC, copyright, original and padding; a stream without
  // padding is configured with the longer record kind 1, every other one with
  // the record of kind 0.
  EncoderOpenResult Open(int frequency, int channels, int jointStereo, int bitrate, int layer2,
                         const EncoderFlags* flags = nullptr);
  // Encodes channels x 1152 interleaved samples. Places at most one whole
  // frame at out (room for kEncoderMaxFrame bytes) and returns its length, or
  // 0 while the frame is not complete yet or no stream is open; -1 when the
  // library reports a failure. *unsynced, when given, is set to whether the
  // frame handed out does not start with a frame sync byte (0xFF).
  int EncodeFrame(const int16_t* samples, uint8_t* out, bool* unsynced = nullptr);
  // Closes the stream and places everything still staged plus the encoder's
  // last bytes at out (room for kEncoderFinishRoom bytes). Returns the byte
  // count; 0 when no stream was open, -1 when the library fails.
  int Finish(uint8_t* out);
  // Closes an open stream and drops its last output.
  void Abandon();
  bool open() const { return open_; }

 private:
  bool EncodeIntoStaging(const int16_t* samples, uint32_t count);

  static constexpr int kStagingSize = 32768;
  const EncoderLibrary& library_;
  bool open_ = false;
  uint32_t stream_ = 0;
  int channels_ = 0;
  int frameSize_ = 0;
  uint32_t minOutput_ = 0;  // room the library wants behind each output position
  int staged_ = 0;
  uint8_t staging_[kStagingSize];
  uint8_t scratch_[kStagingSize];  // output of abandoned streams, dropped
};

// Names a folder searched before the executable's folder (tests, front ends);
// nullptr or "" forgets it. The text is copied (at most 259 characters).
void SetEncoderLibraryFolder(const char* folder);
// The encoder folder's current text, copied into out (capacity bytes).
void GetEncoderLibraryFolder(char* out, size_t capacity);

// The library for layer (2 or 3) that the conversions share: loaded on first
// use and kept, loaded anew when the encoder folder has changed since, looked
// for again at every call while it cannot be loaded. nullptr when it cannot be
// loaded. Any thread.
std::shared_ptr<const EncoderLibrary> SharedEncoderLibrary(int layer);
