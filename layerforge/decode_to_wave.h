// Decoding MPEG audio input (Layer II or III, raw or wrapped in RIFF) into a
// 16-bit PCM WAVE file through our MPEG audio decoder, frame by frame, keeping
// frame synchronisation and reporting progress and the outcome.
//
// Runs on the watcher thread (or a command-line front end); the decoder guards
// its own state with its lock. MpegDecoderInit must have run.
#pragma once

#include <cstddef>
#include <cstdint>

#include "layerforge/stream_info.h"

class File;

// Header mask: sync, version, layer, protection, sampling frequency, private
// bit and emphasis must match the reference header; bitrate, padding, mode,
// mode extension, copyright and original may differ.
constexpr uint32_t kMpegHeaderMask = 0xFFFF0D03;
// The frame buffer: the longest accepted frame, 10 look-ahead bytes, padding.
constexpr int kMpegFrameBufferSize = 3000;
// The bytes of frame sync that ends a stream.
constexpr uint8_t kMpegEndMark[4] = {0xFF, 0xCC, 0xDD, 0x33};

// Where ReadMpegFrame takes its bytes from: a file, or memory for tests and
// fuzzing.
class MpegByteSource {
 public:
  virtual ~MpegByteSource() = default;
  // Reads up to n bytes; returns the count (0 at the end) or -1 on failure.
  virtual long long Read(uint8_t* buffer, size_t n) = 0;
  // Moves the read position back by n bytes; returns 0 or -1.
  virtual int Back(long long n) = 0;
};

class MemoryByteSource : public MpegByteSource {
 public:
  MemoryByteSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  long long Read(uint8_t* buffer, size_t n) override;
  int Back(long long n) override;
  size_t position() const { return position_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

// Reads the next frame into buffer (which must hold frameLength + 11 bytes),
// resynchronising within 10 bytes when the bytes in place do not start with a
// header that matches reference under kMpegHeaderMask (MPEG-1 and MPEG-2 syncs
// alike). Returns the frame's byte count (frameLength, or one more with the
// padding byte), 0 at the end of the stream (too few bytes left, or the end
// mark), -1 when reading fails, -2 when synchronisation is lost.
int ReadMpegFrameFrom(MpegByteSource* source, uint8_t* buffer, int frameLength, uint32_t reference);
// The same over an open file.
int ReadMpegFrame(File* file, uint8_t* buffer, int frameLength, uint32_t reference);

// Decodes inputPath into a WAVE file at wavePath with the given channels and
// frequency (the probe's), reporting "Decoding MPEG ..." texts through progress
// (which must be given; a non-zero answer stops the decoding). Writes exactly
// the samples the decoder hands out for each frame. Returns 0 after logging
// "IN --> OUT MPEG decoded ok", or -1 after logging one line; on -1 the caller
// keeps the input. Lost synchronisation, a read error, and a stream of which no
// frame decodes are failures ("ERROR ..." lines).
int DecodeMpegToWave(const char* inputPath, const char* wavePath, int channels, int frequency,
                     ProgressCallback progress, void* user);

// For front ends: initialises the decoder, probes inputPath and decodes it as
// above. Returns 0 or -1 (a file that is not MPEG audio is logged as
// "%s: Unknown file format").
int DecodeMpegFileToWave(const char* inputPath, const char* wavePath, ProgressCallback progress,
                         void* user);
