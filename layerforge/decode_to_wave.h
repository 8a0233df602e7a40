// Decoding MPEG audio input (Layer II or III, raw or wrapped in RIFF) into a
// 16-bit PCM WAVE file through our MPEG audio decoder, frame by frame, keeping
// frame synchronisation and reporting progress and the outcome.
//
// Any thread: each decode has a decoder of its own, so conversions on several
// threads decode at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "layerforge/conversion_result.h"
#include "layerforge/stream_info.h"

class File;

// Header mask: sync, version, layer, protection, sampling frequency, private
// bit and emphasis must match the reference header; bitrate, padding, mode,
// mode extension, copyright and original may differ.
constexpr uint32_t kMpegHeaderMask = 0xFFFF0D03;
// The frame buffer: the longest accepted frame, 10 look-ahead bytes, padding.
constexpr int kMpegFrameBufferSize = 3000;
// Bytes beyond a frame's length that a resynchronisation looks through.
constexpr int kMpegLookAhead = 10;
// The frame reader's answers other than a frame's byte count or 0 (the end of
// the data): reading failed; synchronisation was lost; frames of another
// stream follow (ReadMpegFrameFrom only: ReadMpegFrame answers kMpegSyncLost).
constexpr int kMpegReadFailed = -1;
constexpr int kMpegSyncLost = -2;
constexpr int kMpegStreamChanged = -3;
// DecodeMpegToWave's answer when the WAVE holds every frame the input has but
// the input's RIFF data chunk promised more bytes than the file holds.
constexpr int kDecodedIncomplete = 1;
static_assert(kDecodedIncomplete == ConversionCode(ConversionResult::kIncomplete),
              "DecodeMpegToWave answers ConversionCode's numbers");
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

// Bytes of the frame whose header is at h (padding byte included): the length
// its own bitrate index and padding bit give, when the header matches
// reference under kMpegHeaderMask and is one of Layer II or III with a usable
// bitrate; else 0.
int MpegFrameBytes(const uint8_t* h, uint32_t reference);

// Reads the next frame into buffer (kMpegFrameBufferSize bytes), each frame at
// the length of its own header, so a stream whose bitrate changes from frame
// to frame reads frame by frame. When the bytes in place do not start with a
// header that matches reference, resynchronises within frameLength (the first
// frame's length, from the probe) plus kMpegLookAhead bytes. Returns the
// frame's byte count, 0 at the end of the data, kMpegReadFailed when reading
// fails, kMpegSyncLost when synchronisation is lost, kMpegStreamChanged when
// another stream follows.
//
// The end of the data: no bytes left, the end mark, a last frame cut short, or
// a tail in which no frame follows up to the end of the source (ID3v2, APEv2
// and ID3v1 tags, a Lyrics3 block, anything else without a frame). A frame is
// a header whose frame ends the data or is followed by a header of its own
// stream. A frame of the stream further on than the resynchronisation window,
// behind bytes that hold none, means synchronisation is lost; a frame of
// another sampling frequency, version or layer (two streams joined) gives
// kMpegStreamChanged, never the end of the data.
//
// A last frame cut short by the end of the data: with cutShort null, the end
// of the data (0); else its missing bytes are zeros, *cutShort is set to 1 and
// its length is returned (the next call finds the end). *cutShort is 0
// otherwise.
[[nodiscard]] int ReadMpegFrameFrom(MpegByteSource* source, uint8_t* buffer, int frameLength,
                                    uint32_t reference, int* cutShort = nullptr);
// The same over an open file, with the described numbers: the byte count, 0,
// -1 (kMpegReadFailed) or -2 (kMpegSyncLost, also when another stream
// follows).
[[nodiscard]] int ReadMpegFrame(File* file, uint8_t* buffer, int frameLength, uint32_t reference);

// True when the Layer III frame of length bytes is a Xing or Info frame: the
// information frame at the start of many Layer III files, "Xing" or "Info"
// right behind the side information, holding no audio.
bool IsInformationFrame(const uint8_t* frame, size_t length);

// Decodes inputPath into a WAVE file at wavePath with the given channels and
// frequency (the probe's), reporting "Decoding MPEG ..." texts through progress
// (which must be given; a non-zero answer stops the decoding). Writes exactly
// the samples the decoder hands out for each frame, into a partial file beside
// wavePath (output_file.h) that is closed, flushed and renamed over wavePath
// only once whole; on any failure it is deleted and an existing file at
// wavePath stays as it was. Returns kDone after logging "IN --> OUT MPEG
// decoded ok"; kIncomplete after an "INCOMPLETE ..." line when the WAVE is in
// place but the input's RIFF data chunk promised more than the file holds;
// kStopped after "USER ABORTED ..." when progress answered non-zero; or
// kFailed after logging one line. On anything but kDone the caller keeps the
// input. Failures: wavePath naming the input itself, lost synchronisation,
// another stream following the first (kMpegStreamChanged), a read error, a
// stream of which no frame decodes, and a WAVE that cannot be written, closed
// or put in place ("ERROR ..." lines).
ConversionResult DecodeMpegAudio(const char* inputPath, const char* wavePath, int channels,
                                 int frequency, ProgressCallback progress, void* user);

// The same with the described numbers: 0 (kDone), kDecodedIncomplete, or -1
// (kFailed, kStopped).
[[nodiscard]] int DecodeMpegToWave(const char* inputPath, const char* wavePath, int channels,
                                   int frequency, ProgressCallback progress, void* user);

// For front ends: probes inputPath and decodes it as DecodeMpegAudio does (a
// file that is not MPEG audio fails after "%s: Unknown file format").
ConversionResult DecodeMpegFileToWave(const char* inputPath, const char* wavePath,
                                      ProgressCallback progress, void* user);
