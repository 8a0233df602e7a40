// The decode-to-WAVE driver: frame reading with resynchronisation, decoding
// through the MPEG audio decoder (player 9, source 0, unity gain), writing the
// WAVE file, progress and log lines. Watcher thread only.
#include "layerforge/decode_to_wave.h"

#include <cstdio>
#include <cstring>

#include "common/log_list.h"
#include "layerforge/probe.h"
#include "layerforge/wave_file.h"
#include "mpegdec/mpeg_decoder.h"
#include "platform/file.h"

namespace {

constexpr int kPlayer = 9;
constexpr int kSource = 0;
constexpr int kLookAhead = 10;

class FileByteSource : public MpegByteSource {
 public:
  explicit FileByteSource(File* file) : file_(file) {}
  long long Read(uint8_t* buffer, size_t n) override { return file_->Read(buffer, n); }
  int Back(long long n) override { return file_->Seek(-n, 1); }

 private:
  File* file_;
};

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

bool MatchesReference(const uint8_t* p, uint32_t reference) {
  return p[0] == 0xFF && (p[1] & 0xE0) == 0xE0 &&
         ((BigEndian32(p) ^ reference) & kMpegHeaderMask) == 0;
}

// Reads exactly n bytes: 1 when all arrived, 0 when fewer did, -1 on failure.
int ReadFull(MpegByteSource* source, uint8_t* buffer, size_t n) {
  size_t got = 0;
  while (got < n) {
    long long r = source->Read(buffer + got, n - got);
    if (r < 0) return -1;
    if (r == 0) return 0;
    got += static_cast<size_t>(r);
  }
  return 1;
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

int ReadMpegFrameFrom(MpegByteSource* source, uint8_t* buffer, int frameLength, uint32_t reference) {
  if (frameLength < 4 || frameLength + kLookAhead + 1 > kMpegFrameBufferSize) return -2;
  const size_t length = static_cast<size_t>(frameLength);
  int r = ReadFull(source, buffer, length);
  if (r <= 0) return r;
  if (std::memcmp(buffer, kMpegEndMark, 4) == 0) return 0;

  if (!MatchesReference(buffer, reference)) {
    r = ReadFull(source, buffer + length, kLookAhead);
    if (r <= 0) return r;
    int found = -1;
    for (int p = 0; p <= frameLength + kLookAhead - 4; ++p) {
      if (MatchesReference(buffer + p, reference)) {
        found = p;
        break;
      }
    }
    if (found < 0) return -2;
    std::memmove(buffer, buffer + found, length + kLookAhead - static_cast<size_t>(found));
    if (found > kLookAhead) {
      size_t missing = static_cast<size_t>(found - kLookAhead);
      r = ReadFull(source, buffer + length + kLookAhead - static_cast<size_t>(found), missing);
      if (r <= 0) return r;
    } else if (found < kLookAhead) {
      if (source->Back(kLookAhead - found) != 0) return -1;
    }
  }

  if (buffer[2] & 0x02) {
    r = ReadFull(source, buffer + length, 1);
    if (r <= 0) return r;
    return frameLength + 1;
  }
  return frameLength;
}

int ReadMpegFrame(File* file, uint8_t* buffer, int frameLength, uint32_t reference) {
  FileByteSource source(file);
  return ReadMpegFrameFrom(&source, buffer, frameLength, reference);
}

namespace {

// Fits a frame's samples to the WAVE's channel count when a stream changes
// between single channel and two channels: mono is doubled, stereo averaged.
int FitChannels(const int16_t* in, int samples, int frameChannels, int channels, int16_t* out) {
  if (frameChannels == 2) {
    for (int i = 0; i < samples / 2; ++i) out[i] = static_cast<int16_t>((in[2 * i] + in[2 * i + 1]) / 2);
    return samples / 2;
  }
  for (int i = 0; i < samples; ++i) out[2 * i] = out[2 * i + 1] = in[i];
  return samples * 2;
}

}  // namespace

int DecodeMpegToWave(const char* inputPath, const char* wavePath, int channels, int frequency,
                     ProgressCallback progress, void* user) {
  char text[600];
  StreamInfo info;
  if (ProbeInputFile(inputPath, &info) != 0 || info.layer == 0 || info.frameLength < 4 ||
      info.frameLength + kLookAhead + 1 > kMpegFrameBufferSize) {
    LogLine("%s: Unknown file format", inputPath);
    return -1;
  }
  std::snprintf(text, sizeof text, "Decoding MPEG %s --> %s", inputPath, wavePath);
  progress(user, text);

  File input;
  if (input.Open(inputPath, FileMode::kRead, false, FileShare::kRead) != 0) {
    LogLine("%s: File not found", inputPath);
    return -1;
  }
  WaveFile wave;
  wave.channels = static_cast<int16_t>(channels);
  wave.fileBits = 16;
  wave.sampleBits = 16;
  wave.formatTag = 1;
  wave.frequency = frequency;
  if (WaveCreate(wavePath, &wave) < 0) {
    input.Close();
    LogLine("%s: %s", wavePath, WaveErrorText());
    return -1;
  }

  MpegDecoderResetPlayer(kPlayer);
  MpegDecoderResetSource(kSource, kPlayer);
  long long size = input.Size();
  long long total = 0;
  long frames = 0;
  int result = input.Seek(info.dataOffset, 0) == 0 ? 1 : -1;
  uint8_t buffer[kMpegFrameBufferSize];
  int16_t block[kMpegMaxPcmSamples];
  int16_t fitted[kMpegMaxPcmSamples * 2];
  if (result > 0) result = ReadMpegFrame(&input, buffer, info.frameLength, info.header);
  while (result > 0) {
    total += result;
    long long percent = size >= 100 ? total / (size / 100) : 100;
    std::snprintf(text, sizeof text, "Decoding MPEG %lld %%", percent);
    if (progress(user, text) != 0) {
      LogLine("USER ABORTED %s --> %s MPEG decoding", inputPath, wavePath);
      input.Close();
      WaveClose(&wave);
      return -1;
    }
    int samples = 0;
    MpegDecodeFrame(buffer, static_cast<size_t>(result), block, kSource, kPlayer, 0, &samples);
    if (samples > 0) {
      ++frames;
      const int16_t* out = block;
      int frameChannels = (buffer[3] >> 6) == 3 ? 1 : 2;
      if (frameChannels != channels) {
        samples = FitChannels(block, samples, frameChannels, channels, fitted);
        out = fitted;
      }
      if (WaveWrite(&wave, out, static_cast<size_t>(samples) * sizeof(int16_t)) != 0) {
        LogLine("%s: %s", wavePath, WaveErrorText());
        input.Close();
        WaveClose(&wave);
        return -1;
      }
    }
    result = ReadMpegFrame(&input, buffer, info.frameLength, info.header);
  }
  input.Close();
  WaveClose(&wave);
  if (result == -1) {
    LogLine("ERROR %s: read error during MPEG decoding", inputPath);
    return -1;
  }
  if (result == -2) {
    LogLine("ERROR %s: MPEG frame synchronisation lost", inputPath);
    return -1;
  }
  if (frames == 0) {
    LogLine("ERROR %s: no MPEG frame could be decoded", inputPath);
    return -1;
  }
  LogLine("%s --> %s MPEG decoded ok", inputPath, wavePath);
  return 0;
}

int DecodeMpegFileToWave(const char* inputPath, const char* wavePath, ProgressCallback progress,
                         void* user) {
  MpegDecoderInit();
  StreamInfo info;
  if (ProbeInputFile(inputPath, &info) != 0 || info.layer == 0) {
    LogLine("%s: Unknown file format", inputPath);
    return -1;
  }
  return DecodeMpegToWave(inputPath, wavePath, info.channels, info.frequency, progress, user);
}
