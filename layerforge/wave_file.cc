// WAVE files: header parsing over a byte source (a file or memory), sample
// reads bounded by the data chunk, and the 44-byte header of created files.
// The last-error code is process-wide; see wave_file.h for thread rules.
#include "layerforge/wave_file.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

int g_lastError = kWaveNoError;
int g_nextHandle = 0;

int Fail(int code) {
  g_lastError = code;
  return code;
}

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void PutLe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void PutLe32(uint8_t* p, uint32_t v) {
  PutLe16(p, v);
  PutLe16(p + 2, v >> 16);
}

// Where the header parser gets its bytes from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Bytes stored (fewer at the end), or -1 on a read error.
  virtual long long Read(void* buffer, size_t n) = 0;
  // Moves forward by n bytes; false when that fails. Moving past the end is
  // allowed, as a file seek allows it; later reads then find nothing.
  virtual bool Skip(uint32_t n) = 0;
  virtual long long Tell() = 0;
};

class FileSource : public ByteSource {
 public:
  explicit FileSource(File* file) : file_(file) {}
  long long Read(void* buffer, size_t n) override { return file_->Read(buffer, n); }
  bool Skip(uint32_t n) override { return file_->Seek(static_cast<long long>(n), 1) == 0; }
  long long Tell() override { return file_->Tell(); }

 private:
  File* file_;
};

class MemorySource : public ByteSource {
 public:
  MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  long long Read(void* buffer, size_t n) override {
    size_t available = pos_ < size_ ? size_ - pos_ : 0;
    size_t count = std::min(n, available);
    if (count > 0) std::memcpy(buffer, data_ + pos_, count);
    pos_ += count;
    return static_cast<long long>(count);
  }
  bool Skip(uint32_t n) override {
    pos_ = n > size_ - std::min(pos_, size_) ? size_ : pos_ + n;
    return true;
  }
  long long Tell() override { return static_cast<long long>(pos_); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

bool ReadExactly(ByteSource* source, uint8_t* buffer, size_t n) {
  return source->Read(buffer, n) == static_cast<long long>(n);
}

// Reads the RIFF header, the format chunk and the chunks up to "data"; leaves
// the source at the first sample byte. Returns 0 or a negative code.
int ParseHeader(ByteSource* source, WaveFile* wave) {
  uint8_t riff[12];
  if (!ReadExactly(source, riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0) {
    return kWaveNotWave;
  }
  if (std::memcmp(riff + 8, "WAVE", 4) != 0) return kWaveNotRiffWave;

  // The format chunk must be the first chunk.
  uint8_t chunk[8];
  if (!ReadExactly(source, chunk, sizeof chunk)) return kWaveCorrupted;
  if (std::memcmp(chunk, "fmt ", 4) != 0) return kWaveNotRiffWave;
  uint32_t formatSize = Le32(chunk + 4);
  uint8_t format[16];
  if (formatSize < sizeof format || !ReadExactly(source, format, sizeof format)) {
    return kWaveCorrupted;
  }
  if (formatSize > sizeof format && !source->Skip(formatSize - sizeof format)) {
    return kWaveCorrupted;
  }
  uint16_t formatTag = Le16(format);
  uint16_t channels = Le16(format + 2);
  uint32_t frequency = Le32(format + 4);
  uint16_t bits = Le16(format + 14);

  // Walk to the data chunk; chunk sizes are taken as they are (no pad byte).
  for (;;) {
    if (!ReadExactly(source, chunk, sizeof chunk)) return kWaveNoData;
    if (std::memcmp(chunk, "data", 4) == 0) break;
    if (!source->Skip(Le32(chunk + 4))) return kWaveCorrupted;
  }
  if (formatTag != 1) return kWaveBadFormat;
  if (bits != 16) return kWaveBadBits;
  if (channels != 1 && channels != 2) return kWaveBadChannels;
  long long start = source->Tell();
  if (start < 0 || start > INT32_MAX) return kWaveCorrupted;

  wave->dataSize = Le32(chunk + 4);
  wave->formatTag = static_cast<int16_t>(formatTag);
  wave->channels = static_cast<int16_t>(channels);
  wave->frequency = static_cast<int32_t>(frequency > INT32_MAX ? INT32_MAX : frequency);
  wave->fileBits = static_cast<int16_t>(bits);
  wave->sampleBits = 16;
  wave->dataStart = static_cast<int32_t>(start);
  wave->position = 0;
  wave->written = 0;
  return 0;
}

int NewHandle() {
  if (g_nextHandle == INT_MAX) g_nextHandle = 0;
  return g_nextHandle++;
}

}  // namespace

int WaveParseHeader(const uint8_t* data, size_t size, WaveFile* wave) {
  MemorySource source(data, size);
  return ParseHeader(&source, wave);
}

int WaveOpenRead(const char* path, WaveFile* wave) {
  wave->handle = -1;
  if (wave->file.Open(path, FileMode::kRead, false, FileShare::kReadWrite) != 0) {
    return Fail(kWaveNotFound);
  }
  FileSource source(&wave->file);
  int result = ParseHeader(&source, wave);
  if (result != 0) {
    wave->file.Close();
    return Fail(result);
  }
  g_lastError = kWaveNoError;
  wave->handle = NewHandle();
  return wave->handle;
}

int WaveCreate(const char* path, WaveFile* wave) {
  wave->handle = -1;
  if (wave->channels != 1 && wave->channels != 2) return Fail(kWaveBadChannels);
  if (wave->file.Open(path, FileMode::kCreateRW, false, FileShare::kReadWrite) != 0) {
    return Fail(kWaveCannotCreate);
  }
  uint32_t channels = static_cast<uint32_t>(wave->channels);
  uint32_t frequency = static_cast<uint32_t>(wave->frequency);
  uint8_t header[kWaveHeaderSize];
  std::memcpy(header, "RIFF", 4);
  PutLe32(header + 4, 36);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  PutLe32(header + 16, 16);
  PutLe16(header + 20, 1);
  PutLe16(header + 22, channels);
  PutLe32(header + 24, frequency);
  PutLe32(header + 28, frequency * channels * 2);
  PutLe16(header + 32, channels * 2);
  PutLe16(header + 34, 16);
  std::memcpy(header + 36, "data", 4);
  PutLe32(header + 40, 0);
  if (wave->file.Write(header, sizeof header) != sizeof header) {
    wave->file.Close();
    return Fail(kWaveWriteError);
  }
  wave->dataStart = kWaveHeaderSize;
  wave->dataSize = 0;
  wave->position = 0;
  wave->written = 0;
  g_lastError = kWaveNoError;
  wave->handle = NewHandle();
  return wave->handle;
}

int WaveRead(WaveFile* wave, void* buffer, size_t bytes) {
  if (wave->position >= wave->dataSize) return 0;
  size_t count = std::min<size_t>(bytes, wave->dataSize - wave->position);
  count = std::min<size_t>(count, INT_MAX);
  long long got = wave->file.Read(buffer, count);
  if (got < 0) return Fail(kWaveCorrupted);
  wave->position += static_cast<uint32_t>(got);
  return static_cast<int>(got);
}

int WaveWrite(WaveFile* wave, const void* buffer, size_t bytes) {
  // The RIFF sizes are 32-bit: refuse what they could not describe.
  uint64_t end = static_cast<uint64_t>(wave->position) + bytes;
  if (end + static_cast<uint64_t>(wave->dataStart) > UINT32_MAX) return Fail(kWaveWriteError);
  if (wave->file.Write(buffer, bytes) != bytes) return Fail(kWaveWriteError);
  wave->position = static_cast<uint32_t>(end);
  wave->dataSize = std::max(wave->dataSize, wave->position);
  wave->written = 1;
  return 0;
}

int WaveClose(WaveFile* wave) {
  if (!wave->file.IsOpen()) {
    wave->handle = -1;
    return 0;
  }
  int result = 0;
  if (wave->written == 1) {
    uint8_t size[4];
    PutLe32(size, static_cast<uint32_t>(wave->dataStart) + wave->dataSize - 8);
    if (wave->file.Seek(4, 0) != 0) {
      result = kWaveSeekError;
    } else if (wave->file.Write(size, 4) != 4) {
      result = kWaveWriteError;
    } else if (wave->file.Seek(static_cast<long long>(wave->dataStart) - 4, 0) != 0) {
      result = kWaveSeekError;
    } else {
      PutLe32(size, wave->dataSize);
      if (wave->file.Write(size, 4) != 4) result = kWaveWriteError;
    }
  }
  if (wave->file.Close() != 0 && result == 0) result = kWaveCloseError;
  wave->handle = -1;
  return result == 0 ? 0 : Fail(result);
}

const char* WaveCodeText(int code) {
  static const char* const kTexts[] = {
      "No error",
      "File not found",
      "Cannot create file",
      "File corrupted",
      "Error during file writing",
      "Error during file seeking",
      "Error during file closing",
      "Error during allocating memory",
      "Not a WAVE file",
      "Not a RIFF WAVE file",
      "No data in file",
      "Unsupported format",
      "Unsupported bits per sample",
      "Unsupported number of channels",
  };
  constexpr int kCount = static_cast<int>(sizeof kTexts / sizeof kTexts[0]);
  if (code > 0 || code <= -kCount) return "Unknown error";
  return kTexts[-code];
}

const char* WaveErrorText() { return WaveCodeText(g_lastError); }
int WaveLastError() { return g_lastError; }
