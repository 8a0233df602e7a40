// The decode-to-WAVE driver: frame reading with resynchronisation, decoding
// through an MPEG audio decoder of each call's own (player 9, source 0, unity
// gain), writing the WAVE file, progress and log lines. Any thread; calls on
// several threads run at once.
#include "layerforge/decode_to_wave.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/channel_map.h"
#include "common/log_list.h"
#include "layerforge/output_file.h"
#include "layerforge/probe.h"
#include "layerforge/wave_file.h"
#include "mpegdec/mpeg_decoder.h"
#include "platform/durable.h"
#include "platform/file.h"
#include "platform/file_identity.h"
#include "platform/process.h"

namespace {

constexpr int kPlaceAttempts = 10;
constexpr unsigned kPlaceRetryMs = 50;


constexpr int kPlayer = 9;
constexpr int kSource = 0;

// A file read from its current position, up to an end when one is set (the
// end of a RIFF data chunk).
class FileByteSource : public MpegByteSource {
 public:
  explicit FileByteSource(File* file, long long left = -1) : file_(file), left_(left) {}
  long long Read(uint8_t* buffer, size_t n) override {
    if (left_ >= 0 && static_cast<unsigned long long>(left_) < n) n = static_cast<size_t>(left_);
    if (n == 0) return 0;
    long long got = file_->Read(buffer, n);
    if (got > 0 && left_ >= 0) left_ -= got;
    return got;
  }
  int Back(long long n) override {
    if (file_->Seek(-n, 1) != 0) return -1;
    if (left_ >= 0) left_ += n;
    return 0;
  }

 private:
  File* file_;
  long long left_;  // bytes up to the end, or -1 for the end of the file
};

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

bool MatchesReference(const uint8_t* p, uint32_t reference) {
  return p[0] == 0xFF && (p[1] & 0xE0) == 0xE0 &&
         ((BigEndian32(p) ^ reference) & kMpegHeaderMask) == 0;
}

// Reads up to n bytes; returns the count (fewer only at the end) or -1.
long long ReadSome(MpegByteSource* source, uint8_t* buffer, size_t n) {
  size_t got = 0;
  while (got < n) {
    long long r = source->Read(buffer + got, n - got);
    if (r < 0) return -1;
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return static_cast<long long>(got);
}

// Reads exactly n bytes: 1 when all arrived, 0 when fewer did, -1 on failure.
int ReadFull(MpegByteSource* source, uint8_t* buffer, size_t n) {
  long long got = ReadSome(source, buffer, n);
  if (got < 0) return -1;
  return static_cast<size_t>(got) == n ? 1 : 0;
}

// Tail scan: reads in blocks, and keeps this much of the previous block so a
// frame and the header behind it are seen whole.
constexpr size_t kScanBlock = 16384;
constexpr size_t kScanKeep = kMpegFrameBufferSize + 4;

// Header bits a frame further on may change and still count as a frame of the
// stream when the data is scanned for its end: sync, version, layer and
// sampling frequency must stay; protection, private and emphasis bits (which
// the reference header keeps) may change, so a stream that changes them
// mid-way is not taken for one that ends there.
constexpr uint32_t kStreamMask = 0xFFFE0C00;

int StreamFrameBytes(const uint8_t* h, uint32_t reference) {
  uint32_t own = BigEndian32(h) & ~kStreamMask & kMpegHeaderMask;
  return MpegFrameBytes(h, (reference & ~(kMpegHeaderMask & ~kStreamMask)) | own);
}

// Bytes of the frame at h when it is a usable Layer II or III header of any
// stream, else 0.
int AnyFrameBytes(const uint8_t* h) { return MpegFrameBytes(h, BigEndian32(h)); }

// How many bytes from p a tag that can close a file takes (ID3v2 with its
// footer, APEv2 from its header, ID3v1), or 0 when none starts at p. have
// bytes lie in the block from p.
size_t TagBytes(const uint8_t* p, size_t have) {
  if (have >= 10 && std::memcmp(p, "ID3", 3) == 0 && ((p[6] | p[7] | p[8] | p[9]) & 0x80) == 0) {
    size_t size = (size_t{p[6]} << 21) | (size_t{p[7]} << 14) | (size_t{p[8]} << 7) | p[9];
    return 10 + size + ((p[5] & 0x10) ? 10 : 0);
  }
  if (have >= 32 && std::memcmp(p, "APETAGEX", 8) == 0) {
    size_t size = size_t{p[12]} | (size_t{p[13]} << 8) | (size_t{p[14]} << 16) | (size_t{p[15]} << 24);
    return (p[23] & 0x20) ? 32 + size : 32;  // a header, or the footer that ends the tag
  }
  if (have >= 3 && std::memcmp(p, "TAG", 3) == 0) return 128;
  return 0;
}

// What the rest of the source holds, from its position to its end: a frame is
// a header whose frame either ends the data or is followed by another header
// of its stream; tags that close a file (ID3v2, APEv2, ID3v1) are stepped
// over. start holds startBytes read before the position. Reads the source to
// its end, or up to the first frame. Returns 0 when it holds no frame, 1 when
// the first is of the reference's stream, 2 when it is of another stream
// (another sampling frequency, version or layer), -1 when reading fails.
int FrameAhead(MpegByteSource* source, const uint8_t* start, size_t startBytes, uint32_t reference) {
  static_assert(kScanKeep < kScanBlock, "the scan keeps less than it reads");
  uint8_t block[kScanBlock + kMpegFrameBufferSize];
  size_t have = std::min(startBytes, sizeof block);
  std::memcpy(block, start, have);
  bool atEnd = false;
  size_t skipTo = 0;  // positions before this lie in a tag
  for (;;) {
    if (!atEnd) {
      long long got = ReadSome(source, block + have, sizeof block - have);
      if (got < 0) return -1;
      atEnd = static_cast<size_t>(got) < sizeof block - have;
      have += static_cast<size_t>(got);
    }
    // Positions whose frame and following header lie in the block, or all of
    // them once the end is in it.
    size_t last = atEnd ? have : (have > kScanKeep ? have - kScanKeep : 0);
    for (size_t p = skipTo; p < last && p + 4 <= have; ++p) {
      size_t tag = TagBytes(block + p, have - p);
      if (tag != 0) {
        skipTo = p + tag;
        p = skipTo - 1;
        continue;
      }
      bool same = StreamFrameBytes(block + p, reference) != 0;
      uint32_t own = same ? reference : BigEndian32(block + p);
      int length = same ? StreamFrameBytes(block + p, reference) : AnyFrameBytes(block + p);
      if (length == 0) continue;
      size_t end = p + static_cast<size_t>(length);
      if ((end == have && atEnd) || (end + 4 <= have && StreamFrameBytes(block + end, own) != 0)) {
        return same ? 1 : 2;
      }
    }
    if (atEnd) return 0;
    std::memmove(block, block + last, have - last);
    have -= last;
    skipTo = skipTo > last ? skipTo - last : 0;
  }
}

}  // namespace

long long MemoryByteSource::Read(uint8_t* buffer, size_t n) {
  size_t left = size_ - position_;
  if (n > left) n = left;
  if (n > 0) std::memcpy(buffer, data_ + position_, n);
  position_ += n;
  return static_cast<long long>(n);
}

int MemoryByteSource::Back(long long n) {
  if (n < 0 || static_cast<size_t>(n) > position_) return -1;
  position_ -= static_cast<size_t>(n);
  return 0;
}

int MpegFrameBytes(const uint8_t* h, uint32_t reference) {
  MpegFrameFacts facts;
  if (!MatchesReference(h, reference) || !MpegReadFrameHeader(h, &facts)) return 0;
  // MPEG-1, MPEG-2 and the lower extension, Layer II or III.
  if (facts.version == 1 || (facts.layer != 2 && facts.layer != 3)) return 0;
  int length = facts.frameBytes;
  return length != 0 && length + 1 <= kMpegFrameBufferSize - kMpegLookAhead ? length : 0;
}

int ReadMpegFrameFrom(MpegByteSource* source, uint8_t* buffer, int frameLength,
                      uint32_t reference, int* cutShort) {
  if (cutShort != nullptr) *cutShort = 0;
  if (frameLength < 4 || frameLength + kMpegLookAhead + 1 > kMpegFrameBufferSize)
    return kMpegSyncLost;
  int r = ReadFull(source, buffer, 4);
  if (r < 0) return kMpegReadFailed;
  if (r == 0) return 0;
  if (std::memcmp(buffer, kMpegEndMark, 4) == 0) return 0;

  size_t have = 4;
  int length = MpegFrameBytes(buffer, reference);
  if (length == 0) {
    // Resynchronise within a frame's length and the look-ahead bytes.
    size_t window = static_cast<size_t>(frameLength + kMpegLookAhead);
    long long got = ReadSome(source, buffer + 4, window - 4);
    if (got < 0) return kMpegReadFailed;
    have += static_cast<size_t>(got);
    size_t found = have;
    for (size_t p = 1; p + 4 <= have; ++p) {
      length = MpegFrameBytes(buffer + p, reference);
      if (length != 0) {
        found = p;
        break;
      }
    }
    if (found == have) {
      // Nothing but a tail (tags, or anything without a frame) up to the end
      // is the end of the data; a frame of the stream further on means
      // synchronisation is lost, and frames of another stream (two streams
      // joined) are no tail.
      int ahead = FrameAhead(source, buffer, have, reference);
      if (ahead < 0) return kMpegReadFailed;
      return ahead == 0 ? 0 : (ahead == 1 ? kMpegSyncLost : kMpegStreamChanged);
    }
    std::memmove(buffer, buffer + found, have - found);
    have -= found;
  }

  size_t want = static_cast<size_t>(length);
  if (have < want) {
    long long got = ReadSome(source, buffer + have, want - have);
    if (got < 0) return kMpegReadFailed;
    if (static_cast<size_t>(got) < want - have) {
      // A last frame cut short by the end of the data.
      if (cutShort == nullptr) return 0;
      std::memset(buffer + have + got, 0, want - have - static_cast<size_t>(got));
      *cutShort = 1;
    }
  } else if (have > want) {
    if (source->Back(static_cast<long long>(have - want)) != 0) return kMpegReadFailed;
  }
  return length;
}

int ReadMpegFrame(File* file, uint8_t* buffer, int frameLength, uint32_t reference) {
  FileByteSource source(file);
  int result = ReadMpegFrameFrom(&source, buffer, frameLength, reference);
  return result == kMpegStreamChanged ? kMpegSyncLost : result;
}

bool IsInformationFrame(const uint8_t* frame, size_t length) {
  if (length < 4 || frame[0] != 0xFF || ((frame[1] >> 1) & 3) != 1) return false;
  bool mpeg1 = (frame[1] & 0x08) != 0;
  bool mono = (frame[3] >> 6) == 3;
  size_t sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  size_t at = 4 + ((frame[1] & 1) == 0 ? 2 : 0) + sideInfo;
  if (at + 4 > length) return false;
  return std::memcmp(frame + at, "Xing", 4) == 0 || std::memcmp(frame + at, "Info", 4) == 0;
}

namespace {

// Where the MPEG data of a RIFF file ends: the end of its data chunk, whose
// payload starts at dataOffset. -1 when the input is not RIFF, or the chunk's
// size was never patched (0 or 0xFFFFFFFF) and the data runs to the end of
// the file.
long long RiffDataEnd(File* input, int dataOffset) {
  uint8_t riff[4];
  uint8_t chunk[8];
  if (dataOffset < 20 || input->Seek(0, 0) != 0 || input->Read(riff, 4) != 4 ||
      std::memcmp(riff, "RIFF", 4) != 0 || input->Seek(dataOffset - 8, 0) != 0 || input->Read(chunk, 8) != 8 ||
      std::memcmp(chunk, "data", 4) != 0) {
    return -1;
  }
  uint32_t size = static_cast<uint32_t>(chunk[4]) | (static_cast<uint32_t>(chunk[5]) << 8) |
                  (static_cast<uint32_t>(chunk[6]) << 16) | (static_cast<uint32_t>(chunk[7]) << 24);
  if (size == 0 || size == 0xFFFFFFFFu) return -1;
  return static_cast<long long>(dataOffset) + size;
}

constexpr size_t kPartialPathSize = 512;

// The partial WAVE file: deleted when the decode does not put it in place.
struct PartialFile {
  char path[kPartialPathSize] = {};
  bool created = false;
  PartialFile() = default;
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;
  ~PartialFile() {
    if (created) DeletePath(path);
  }
};

}  // namespace

ConversionResult DecodeMpegAudio(const char* inputPath, const char* wavePath, int channels,
                                 int frequency, ProgressCallback progress, void* user) {
  char text[600];
  if (std::strcmp(inputPath, wavePath) == 0 || SameFile(inputPath, wavePath) == 1) {
    LogLine("ERROR %s: the WAVE output %s is the input file itself, not decoded", inputPath, wavePath);
    return ConversionResult::kFailed;
  }
  StreamInfo info;
  if (ProbeInputFile(inputPath, &info) != 0 || info.layer == 0 || info.frameLength < 4 ||
      info.frameLength + kMpegLookAhead + 1 > kMpegFrameBufferSize) {
    LogLine("%s: Unknown file format", inputPath);
    return ConversionResult::kFailed;
  }
  std::snprintf(text, sizeof text, "Decoding MPEG %s --> %s", inputPath, wavePath);
  progress(user, text);

  File input;
  if (input.Open(inputPath, FileMode::kRead, false, FileShare::kRead) != 0) {
    LogLine("%s: File not found", inputPath);
    return ConversionResult::kFailed;
  }
  // The WAVE is written under a partial name beside wavePath and put in place
  // only once whole: a failed or stopped decode leaves an existing file of
  // that name as it was.
  PartialFile partial;
  if (!MakePartialOutputPath(partial.path, sizeof partial.path, wavePath)) {
    LogLine("ERROR %s: Cannot create file (path too long)", wavePath);
    return ConversionResult::kFailed;
  }
  WaveFile wave;
  wave.channels = static_cast<int16_t>(channels);
  wave.fileBits = 16;
  wave.sampleBits = 16;
  wave.formatTag = 1;
  wave.frequency = frequency;
  if (WaveCreate(partial.path, &wave) < 0) {
    LogLine("%s: %s", wavePath, WaveErrorText(wave));
    return ConversionResult::kFailed;
  }
  partial.created = true;

  // A decoder of this conversion's own: conversions on other threads decode
  // at the same time.
  MpegAudioDecoder decoder;
  decoder.ResetPlayer(kPlayer);
  decoder.ResetSource(kSource, kPlayer);
  long long size = input.Size();
  long long total = 0;
  long frames = 0;
  long read = 0;
  long long dataEnd = RiffDataEnd(&input, info.dataOffset);
  int result = input.Seek(info.dataOffset, 0) == 0 ? 1 : kMpegReadFailed;
  FileByteSource source(&input, dataEnd >= info.dataOffset ? dataEnd - info.dataOffset : -1);
  uint8_t buffer[kMpegFrameBufferSize];
  int16_t block[kMpegMaxPcmSamples];
  int16_t fitted[kMpegMaxPcmSamples * 2];
  int cutShort = 0;
  if (result > 0) result = ReadMpegFrameFrom(&source, buffer, info.frameLength, info.header);
  long long decodedTo = info.dataOffset;  // the end of the last frame read
  while (result > 0) {
    decodedTo = input.Tell();
    total += result;
    long long percent = size >= 100 ? total / (size / 100) : 100;
    std::snprintf(text, sizeof text, "Decoding MPEG %lld %%", percent);
    if (progress(user, text) != 0) {
      LogLine("USER ABORTED %s --> %s MPEG decoding", inputPath, wavePath);
      return ConversionResult::kStopped;
    }
    int samples = 0;
    // The information frame that leads most Layer III files holds no audio.
    bool information = read++ == 0 && IsInformationFrame(buffer, static_cast<size_t>(result));
    if (!information) {
      // A frame the decoder refuses hands out no samples and is passed over.
      (void)decoder.DecodeFrame(buffer, static_cast<size_t>(result), block, kSource, kPlayer, 0, &samples);
    }
    if (samples > 0) {
      ++frames;
      const int16_t* out = block;
      int frameChannels = (buffer[3] >> 6) == 3 ? 1 : 2;
      if (frameChannels != channels) {
        // A stream that changes between one and two channels: mono is
        // doubled, stereo averaged, to the WAVE's count (1 or 2, as
        // WaveCreate took it), so the mapping cannot fail.
        size_t frameCount = static_cast<size_t>(samples / frameChannels);
        (void)MapChannels(block, frameCount, frameChannels, channels, fitted);
        samples = static_cast<int>(frameCount) * channels;
        out = fitted;
      }
      if (WaveWrite(&wave, out, static_cast<size_t>(samples) * sizeof(int16_t)) != 0) {
        LogLine("%s: %s", wavePath, WaveErrorText(wave));
        return ConversionResult::kFailed;
      }
    }
    // Once a frame has been read, a last frame cut short by the end of the
    // file is decoded with zeros for its missing bytes, as far as it goes.
    result = cutShort ? 0 : ReadMpegFrameFrom(&source, buffer, info.frameLength, info.header, &cutShort);
  }
  input.Close();  // read only: nothing of ours is lost when closing fails
  if (result == kMpegReadFailed) {
    LogLine("ERROR %s: read error during MPEG decoding", inputPath);
    return ConversionResult::kFailed;
  }
  if (result == kMpegSyncLost) {
    LogLine("ERROR %s: MPEG frame synchronisation lost", inputPath);
    return ConversionResult::kFailed;
  }
  if (result == kMpegStreamChanged) {
    LogLine("ERROR %s: another MPEG stream (another sampling frequency, version or layer) follows byte %lld; "
            "not decoded",
            inputPath, decodedTo);
    return ConversionResult::kFailed;
  }
  if (frames == 0) {
    LogLine("ERROR %s: no MPEG frame could be decoded", inputPath);
    return ConversionResult::kFailed;
  }
  if (WaveClose(&wave) != 0) {
    LogLine("%s: %s", wavePath, WaveErrorText(wave));
    return ConversionResult::kFailed;
  }
  // The decode file may still be held for a moment by a handle closing on
  // another thread (Windows refuses to replace it until the last one is
  // gone): a few tries before the failure is logged.
  int placed = -1;
  for (int attempt = 0; attempt < kPlaceAttempts && placed != 0; ++attempt) {
    if (attempt > 0) SleepMilliseconds(kPlaceRetryMs);
    placed = FlushFileToDisk(partial.path) == 0 && ReplaceWithFlushed(partial.path, wavePath) == 0
                 ? 0
                 : -1;
  }
  if (placed != 0) {
    char reason[256];
    SystemErrorText(LastSystemError(), reason, sizeof reason);
    LogLine("ERROR writing file %s: %s", wavePath, reason);
    return ConversionResult::kFailed;
  }
  partial.created = false;  // now wavePath
  // A RIFF data chunk that promises more than the file holds: every frame the
  // file has is in the WAVE, but not all the audio its header names.
  if (dataEnd > size) {
    LogLine("INCOMPLETE %s --> %s MPEG decoded, but the input holds only %lld of the %lld bytes of MPEG data its "
            "header names",
            inputPath, wavePath, size - info.dataOffset, dataEnd - info.dataOffset);
    return ConversionResult::kIncomplete;
  }
  LogLine("%s --> %s MPEG decoded ok", inputPath, wavePath);
  return ConversionResult::kDone;
}

int DecodeMpegToWave(const char* inputPath, const char* wavePath, int channels, int frequency,
                     ProgressCallback progress, void* user) {
  return ConversionCode(DecodeMpegAudio(inputPath, wavePath, channels, frequency, progress, user));
}

ConversionResult DecodeMpegFileToWave(const char* inputPath, const char* wavePath,
                                      ProgressCallback progress, void* user) {
  StreamInfo info;
  if (ProbeInputFile(inputPath, &info) != 0 || info.layer == 0) {
    LogLine("%s: Unknown file format", inputPath);
    return ConversionResult::kFailed;
  }
  return DecodeMpegAudio(inputPath, wavePath, info.channels, info.frequency, progress, user);
}
