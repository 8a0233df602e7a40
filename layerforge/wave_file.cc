// WAVE files: header parsing over a byte source (a file or memory), sample
// reads bounded by the data chunk, and the 44-byte header of created files.
// Each file keeps its last error; see wave_file.h for thread rules.
#include "layerforge/wave_file.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

#include "layerforge/riff_chunk.h"
#include "layerforge/wave_format.h"

namespace {

// The calling thread's last code, for WaveErrorText() and WaveLastError().
thread_local int g_lastError = kWaveNoError;
std::atomic<int> g_nextHandle{0};

// Records code as the file's and the thread's last error and returns it.
int Fail(WaveFile* wave, int code) {
  wave->lastError = code;
  g_lastError = code;
  return code;
}

void Succeed(WaveFile* wave) {
  wave->lastError = kWaveNoError;
  g_lastError = kWaveNoError;
}

void PutLe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void PutLe32(uint8_t* p, uint32_t v) {
  PutLe16(p, v);
  PutLe16(p + 2, v >> 16);
}

// Where the header parser gets its bytes from: reads at absolute offsets.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Bytes stored at buffer from offset on (fewer at the end), or -1 on a read
  // error.
  virtual long long ReadAt(uint64_t offset, void* buffer, size_t n) = 0;
  // The length of the whole file, or -1 when it cannot be told.
  virtual long long Length() = 0;
};

class FileSource : public ByteSource {
 public:
  explicit FileSource(File* file) : file_(file) {}
  long long ReadAt(uint64_t offset, void* buffer, size_t n) override {
    if (offset > static_cast<uint64_t>(LLONG_MAX)) return 0;
    if (file_->Seek(static_cast<long long>(offset), 0) != 0) return -1;
    return file_->Read(buffer, n);
  }
  long long Length() override { return file_->Size(); }

 private:
  File* file_;
};

class MemorySource : public ByteSource {
 public:
  MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  long long ReadAt(uint64_t offset, void* buffer, size_t n) override {
    if (offset >= size_) return 0;
    size_t count = std::min(n, size_ - static_cast<size_t>(offset));
    if (count > 0) std::memcpy(buffer, data_ + offset, count);
    return static_cast<long long>(count);
  }
  long long Length() override { return static_cast<long long>(size_); }

 private:
  const uint8_t* data_;
  size_t size_;
};

bool ReadExactly(ByteSource* source, uint64_t offset, uint8_t* buffer, size_t n) {
  return source->ReadAt(offset, buffer, n) == static_cast<long long>(n);
}


// Chunks the walk to "data" looks at before giving up.
constexpr int kMaxChunks = 4096;
// Where the chunk after the one at offset with the given size starts. RIFF
// pads an odd-sized chunk with one byte; a file written without the pad byte
// is still followed where only the unpadded offset holds a chunk identifier.
int NextChunk(ByteSource* source, uint64_t offset, uint32_t size, uint64_t* next) {
  uint64_t end = offset + 8 + size;
  *next = end + (size & 1);
  if ((size & 1) == 0) return 0;
  uint8_t ids[5];
  long long got = source->ReadAt(end, ids, sizeof ids);
  if (got < 0) return kWaveCorrupted;
  if (got == 5 && RiffPadByteMissing(ids)) *next = end;
  return 0;
}

// After a data chunk of size 0 there may be nothing but further chunks up to
// the end of the file (an empty data chunk followed by tags), or samples of a
// recorder that never patched the size. True for the first.
bool OnlyChunksFollow(ByteSource* source, uint64_t offset, uint64_t fileLength) {
  for (int i = 0; i < kMaxChunks && offset < fileLength; ++i) {
    uint8_t chunk[8];
    if (!ReadExactly(source, offset, chunk, sizeof chunk) || !IsRiffChunkId(chunk)) return false;
    if (NextChunk(source, offset, RiffLe32(chunk + 4), &offset) != 0) return false;
  }
  return offset == fileLength || offset == fileLength + 1;
}

// Walks the chunks from offset 12 to "data", taking the format from the "fmt "
// chunk wherever it stands before it. Sizes of 0 and 0xFFFFFFFF with samples
// behind the data header (a size never patched) read every whole sample frame
// to the end of the file. Returns 0 or a negative code.
int ParseHeader(ByteSource* source, WaveFile* wave, bool studio) {
  uint8_t riff[12];
  if (!ReadExactly(source, 0, riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0) {
    return kWaveNotWave;
  }
  if (std::memcmp(riff + 8, "WAVE", 4) != 0) return kWaveNotRiffWave;
  long long fileLength = source->Length();
  if (fileLength < 0) return kWaveCorrupted;

  wave->beyondSize = false;
  bool haveFormat = false;
  WaveFormat format;
  uint8_t chunk[8];
  uint64_t offset = 12;
  int chunks = 0;
  for (;;) {
    if (++chunks > kMaxChunks) return haveFormat ? kWaveNoData : kWaveNotRiffWave;
    long long got = source->ReadAt(offset, chunk, sizeof chunk);
    if (got < 0) return kWaveCorrupted;
    if (got < static_cast<long long>(sizeof chunk)) {
      // The chunks end without a data chunk. A file whose first chunk header is
      // cut short is damaged rather than empty.
      if (offset == 12) return kWaveCorrupted;
      return haveFormat ? kWaveNoData : kWaveNotRiffWave;
    }
    uint32_t size = RiffLe32(chunk + 4);
    if (std::memcmp(chunk, "data", 4) == 0) break;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      uint8_t bytes[kWaveFormatBytes] = {};
      size_t want = std::min<size_t>(size, kWaveFormatBytes);
      if (!ReadExactly(source, offset + 8, bytes, want) || !ParseWaveFormat(bytes, want, &format)) {
        return kWaveCorrupted;
      }
      haveFormat = true;
    }
    if (NextChunk(source, offset, size, &offset) != 0) return kWaveCorrupted;
  }
  if (!haveFormat) return kWaveNotRiffWave;  // samples of no stated format
  int accepted = studio ? WaveAcceptStudioFormat(format) : WaveAcceptFormat(format);
  if (accepted != 0) return accepted;
  uint64_t start = offset + 8;
  if (start > INT32_MAX) return kWaveCorrupted;

  uint32_t dataSize = RiffLe32(chunk + 4);
  uint64_t length = static_cast<uint64_t>(fileLength);
  uint64_t behind = length > start ? length - start : 0;
  if ((dataSize == 0 || dataSize == 0xFFFFFFFFu) && behind > 0 &&
      !(dataSize == 0 && OnlyChunksFollow(source, start, length))) {
    uint64_t frame = format.channels * (format.bitsPerSample / 8u);
    uint64_t whole = std::min<uint64_t>(behind, 0xFFFFFFFFu) / frame * frame;
    dataSize = static_cast<uint32_t>(whole);
    wave->beyondSize = behind / frame * frame > whole;
  }

  wave->dataSize = dataSize;
  wave->formatTag = static_cast<int16_t>(WaveSampleTag(format));  // the samples as delivered
  wave->channels = static_cast<int16_t>(format.channels);
  wave->frequency = static_cast<int32_t>(format.frequency > INT32_MAX ? INT32_MAX : format.frequency);
  wave->fileBits = static_cast<int16_t>(format.bitsPerSample);
  wave->sampleBits = 16;
  wave->dataStart = static_cast<int32_t>(start);
  wave->position = 0;
  wave->written = 0;
  return 0;
}

int NewHandle() {
  int handle = g_nextHandle.fetch_add(1);
  if (handle < 0 || handle == INT_MAX) {
    g_nextHandle.store(1);
    return 0;
  }
  return handle;
}

}  // namespace

int WaveParseHeader(const uint8_t* data, size_t size, WaveFile* wave) {
  MemorySource source(data, size);
  return ParseHeader(&source, wave, false);
}

int WaveParseStudioHeader(const uint8_t* data, size_t size, WaveFile* wave) {
  MemorySource source(data, size);
  return ParseHeader(&source, wave, true);
}

namespace {

int OpenRead(const char* path, WaveFile* wave, bool studio) {
  wave->handle = -1;
  if (wave->file.Open(path, FileMode::kRead, false, FileShare::kReadWrite) != 0) {
    return Fail(wave, kWaveNotFound);
  }
  FileSource source(&wave->file);
  int result = ParseHeader(&source, wave, studio);
  if (result == 0 && wave->file.Seek(wave->dataStart, 0) != 0) result = kWaveCorrupted;
  if (result != 0) {
    wave->file.Close();
    return Fail(wave, result);
  }
  Succeed(wave);
  wave->handle = NewHandle();
  return wave->handle;
}

}  // namespace

int WaveOpenRead(const char* path, WaveFile* wave) { return OpenRead(path, wave, false); }

int WaveOpenStudioRead(const char* path, WaveFile* wave) { return OpenRead(path, wave, true); }

int WaveCreate(const char* path, WaveFile* wave) {
  wave->handle = -1;
  if (wave->channels != 1 && wave->channels != 2) return Fail(wave, kWaveBadChannels);
  if (wave->file.Open(path, FileMode::kCreateRW, false, FileShare::kReadWrite) != 0) {
    return Fail(wave, kWaveCannotCreate);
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
    return Fail(wave, kWaveWriteError);
  }
  wave->dataStart = kWaveHeaderSize;
  wave->dataSize = 0;
  wave->position = 0;
  wave->written = 0;
  Succeed(wave);
  wave->handle = NewHandle();
  return wave->handle;
}

int WaveRead(WaveFile* wave, void* buffer, size_t bytes) {
  if (wave->position >= wave->dataSize) return 0;
  size_t count = std::min<size_t>(bytes, wave->dataSize - wave->position);
  count = std::min<size_t>(count, INT_MAX);
  long long got = wave->file.Read(buffer, count);
  if (got < 0) return Fail(wave, kWaveCorrupted);
  wave->position += static_cast<uint32_t>(got);
  return static_cast<int>(got);
}

int WaveWrite(WaveFile* wave, const void* buffer, size_t bytes) {
  // The RIFF sizes are 32-bit: refuse what they could not describe.
  uint64_t end = static_cast<uint64_t>(wave->position) + bytes;
  if (end + static_cast<uint64_t>(wave->dataStart) > UINT32_MAX) return Fail(wave, kWaveWriteError);
  if (wave->file.Write(buffer, bytes) != bytes) return Fail(wave, kWaveWriteError);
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
  return result == 0 ? 0 : Fail(wave, result);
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
const char* WaveErrorText(const WaveFile& wave) { return WaveCodeText(wave.lastError); }
int WaveLastError() { return g_lastError; }
