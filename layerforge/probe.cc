// Input probing over a window of the file's first kProbeWindow bytes. The file
// probe and the memory probe fill the same window and share the decision; see
// probe.h for the contract.
#include "layerforge/probe.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "layerforge/riff_chunk.h"
#include "layerforge/wave_file.h"
#include "layerforge/wave_format.h"
#include "mpegdec/mpeg_decoder.h"
#include "platform/file.h"

namespace {

// The scan for the first frame behind ID3v2 tags looks at this many positions.
constexpr size_t kScanLimit = kProbeWindow - 3;

// What the probe reads of the file: its first bytes, and then either the
// headers of ID3v2 tags and the bytes behind the last one, or a second window
// at a RIFF chunk that lies beyond the first.
struct ProbeInput {
  uint8_t window[kProbeWindow];  // zeros past the end of the file
  uint64_t length = 0;           // of the whole file
  // Where the one more read comes from: memory, or an open file.
  const uint8_t* data = nullptr;
  size_t size = 0;
  File* file = nullptr;
  bool moreRead = false;
  uint64_t moreOffset = 0;
  uint8_t more[kProbeWindow];
};

// n bytes at offset of the file (n at most kProbeWindow), from the first
// window or from the one more read, which it makes the first time it is
// needed; nullptr when they lie beyond the file or beyond both reads.
const uint8_t* FetchAt(ProbeInput* in, uint64_t offset, size_t n) {
  if (offset > in->length || in->length - offset < n) return nullptr;
  if (offset + n <= kProbeWindow) return in->window + offset;
  if (in->moreRead) {
    if (offset >= in->moreOffset && offset - in->moreOffset + n <= kProbeWindow) {
      return in->more + (offset - in->moreOffset);
    }
    return nullptr;
  }
  in->moreRead = true;
  in->moreOffset = offset;
  std::memset(in->more, 0, sizeof in->more);
  long long got = 0;
  if (in->file != nullptr) {
    if (offset > static_cast<uint64_t>(LLONG_MAX) || in->file->Seek(static_cast<long long>(offset), 0) != 0) {
      return nullptr;
    }
    got = in->file->Read(in->more, kProbeWindow);
  } else if (in->data != nullptr && offset < in->size) {
    got = static_cast<long long>(std::min<uint64_t>(in->size - offset, kProbeWindow));
    std::memcpy(in->more, in->data + offset, static_cast<size_t>(got));
  }
  return got >= static_cast<long long>(n) ? in->more : nullptr;
}

int LayerOf(uint8_t h1) {
  switch ((h1 >> 1) & 3) {
    case 2: return 2;
    case 1: return 3;
    default: return 0;  // Layer I or reserved
  }
}

// A sync of either MPEG version (0xFF, then 0xF0 to 0xFF) with Layer II or III.
bool IsSync(const uint8_t* h) { return h[0] == 0xFF && (h[1] & 0xF0) == 0xF0 && LayerOf(h[1]) != 0; }

// A sync whose bitrate and sampling-frequency codes are both usable.
bool IsFrameHeader(const uint8_t* h) {
  if (!IsSync(h)) return false;
  int index = h[2] >> 4;
  return index != 0 && index != 15 && ((h[2] >> 2) & 3) != 3;
}

// Size of the ID3v2 tag at the start of the window: 10 header bytes, the
// synchsafe size and 10 more for a footer. 0 when the size is malformed.
size_t Id3TagSize(const uint8_t* w) {
  if ((w[6] | w[7] | w[8] | w[9]) & 0x80) return 0;
  size_t size = (static_cast<size_t>(w[6]) << 21) | (static_cast<size_t>(w[7]) << 14) |
                (static_cast<size_t>(w[8]) << 7) | w[9];
  return 10 + size + ((w[5] & 0x10) ? 10 : 0);
}

bool StartsWith(const uint8_t* w, const char* text) { return std::memcmp(w, text, std::strlen(text)) == 0; }

// Describes the frame header at the start of the window.
int ProbeFrameHeader(const uint8_t* h, StreamInfo* info) {
  MpegFrameFacts facts;
  if (!MpegReadFrameHeader(h, &facts)) return kProbeUnknownFormat;
  info->header = 0xFF000000u | (static_cast<uint32_t>(h[1]) << 16) | (static_cast<uint32_t>(h[2]) << 8) | h[3];
  if (facts.layer != 2 && facts.layer != 3) return kProbeUnknownFormat;
  info->layer = facts.layer;
  info->bitrate = facts.bitrateKbps;
  if (info->bitrate == 0 || facts.frequencyHz == 0) return kProbeUnknownFormat;
  info->channels = facts.mode == 3 ? 1 : 2;
  info->jointStereo = facts.mode == 1 ? 1 : 0;
  // The frame's length without its padding byte. The lower extension, which
  // the decoder does not take, keeps the length the probe has always given
  // it: 144000 * bitrate over four times its sampling frequency.
  info->frameLength = facts.version == 0 ? 36000 * facts.bitrateKbps / facts.frequencyHz
                                         : facts.frameBytes - facts.padding;
  info->frequency = facts.frequencyHz;
  return 0;
}

// Walks the chunks from offset 12 to "data" (an odd-sized chunk is followed by
// its pad byte, unless only the unpadded offset holds a chunk identifier) and
// takes the format from the "fmt " chunk before it, wherever it stands.
int ProbeRiff(ProbeInput* in, StreamInfo* info) {
  uint8_t* w = in->window;
  if (!StartsWith(w + 8, "WAVE")) return kProbeUnknownFormat;
  WaveFormat format;
  bool haveFormat = false;
  uint64_t offset = 12;
  bool haveData = false;
  const uint8_t* h;
  while ((h = FetchAt(in, offset, 8)) != nullptr) {
    if (StartsWith(h, "data")) {
      haveData = true;
      break;
    }
    uint32_t size = RiffLe32(h + 4);
    if (StartsWith(h, "fmt ")) {
      size_t want = std::min<size_t>(size, kWaveFormatBytes);
      const uint8_t* f = FetchAt(in, offset + 8, want);
      if (f == nullptr || !ParseWaveFormat(f, want, &format)) return kProbeUnknownFormat;
      haveFormat = true;
    }
    uint64_t end = offset + 8 + size;
    offset = end + (size & 1);
    if (size & 1) {
      const uint8_t* ids = FetchAt(in, end, 5);
      if (ids != nullptr && RiffPadByteMissing(ids)) offset = end;
    }
  }
  // Without a data chunk in reach the offset is where the walk stopped.
  info->dataOffset = static_cast<int32_t>(std::min<uint64_t>(offset + 8, INT32_MAX));
  if (!haveFormat) return kProbeUnknownFormat;
  // Samples the studio reader takes (WaveOpenStudioRead) are PCM to the
  // probe, whatever their channel count (the reader names a count it does
  // not take).
  int accepted = WaveAcceptStudioFormat(format);
  if (accepted == 0 || accepted == kWaveBadChannels) {
    info->channels = format.channels;
    // Only the low 16 bits of the sampling frequency.
    info->frequency = static_cast<uint16_t>(format.frequency);
    info->layer = 0;
    return info->frequency != 0 && info->channels != 0 ? 0 : kProbeEmptyPcm;
  }
  if (format.formatTag != 0x50 && format.formatTag != 0x55) return kProbeUnknownFormat;
  // MPEG inside RIFF: the first frame header starts the data chunk's payload.
  uint8_t header[4] = {};
  const uint8_t* payload = haveData ? FetchAt(in, offset + 8, 4) : nullptr;
  if (payload != nullptr) std::memcpy(header, payload, 4);
  std::memcpy(w, header, 4);
  return ProbeFrameHeader(w, info);
}

// Reads up to n bytes at offset of the file into out; returns the count (0
// beyond the end or when reading fails).
size_t ReadAt(ProbeInput* in, uint64_t offset, uint8_t* out, size_t n) {
  if (offset >= in->length) return 0;
  n = static_cast<size_t>(std::min<uint64_t>(n, in->length - offset));
  if (in->file != nullptr) {
    if (offset > static_cast<uint64_t>(LLONG_MAX) || in->file->Seek(static_cast<long long>(offset), 0) != 0) return 0;
    long long got = in->file->Read(out, n);
    return got > 0 ? static_cast<size_t>(got) : 0;
  }
  if (in->data == nullptr || offset >= in->size) return 0;
  n = static_cast<size_t>(std::min<uint64_t>(n, in->size - offset));
  std::memcpy(out, in->data + offset, n);
  return n;
}

// Bytes of the frame whose header is at h, padding included; 0 when h is no
// usable Layer II or III header.
size_t FrameBytes(const uint8_t* h) {
  MpegFrameFacts facts;
  if (!IsFrameHeader(h) || !MpegReadFrameHeader(h, &facts)) return 0;
  return static_cast<size_t>(facts.frameBytes);
}

// Whether a header at b holds a frame of the stream whose header is first:
// the same version, layer and sampling frequency, and a usable bitrate.
bool SameStream(const uint8_t* first, const uint8_t* b) {
  return FrameBytes(b) != 0 && (b[1] & 0xFE) == (first[1] & 0xFE) && ((b[2] ^ first[2]) & 0x0C) == 0;
}

// The largest frame: MPEG-1 Layer II at 384 kbit/s, 32 kHz, with padding.
constexpr size_t kLongestFrame = 1729;

// A sync counts as the start of the stream when the frame it announces is
// followed by a second header of the same stream, by the end of the file, or
// by a tag that closes a file (ID3v1 "TAG", APEv2 "APETAGEX"). buffer holds
// have bytes of the file from its offset start.
bool ConfirmedFrame(const uint8_t* buffer, size_t have, size_t p, uint64_t start, uint64_t length) {
  size_t bytes = FrameBytes(buffer + p);
  if (bytes == 0) return false;
  size_t next = p + bytes;
  if (start + next == length) return true;
  if (next + 4 > have) return false;
  const uint8_t* n = buffer + next;
  if (SameStream(buffer + p, n)) return true;
  if (next + 3 <= have && StartsWith(n, "TAG")) return true;
  return next + 8 <= have && std::memcmp(n, "APETAGEX", 8) == 0;
}

// Raw MPEG behind ID3v2 tags: every tag at the front is skipped, one after
// another, each by its own size; the first frame is the first sync from the
// end of the last tag (within kProbeWindow bytes) whose frame is confirmed.
// dataOffset is where the scan stopped when none is.
int ProbeBehindTags(ProbeInput* in, StreamInfo* info) {
  uint64_t offset = 0;
  uint8_t head[10];
  while (ReadAt(in, offset, head, sizeof head) == sizeof head && StartsWith(head, "ID3")) {
    size_t tagSize = Id3TagSize(head);
    if (tagSize == 0) break;
    offset += tagSize;
  }
  if (offset > in->length) return kProbeUnknownFormat;
  static_assert(kScanLimit + 4 + kLongestFrame + 8 <= 2 * kProbeWindow, "the scan sees a whole frame");
  uint8_t scan[2 * kProbeWindow];
  size_t have = ReadAt(in, offset, scan, sizeof scan);
  size_t p = 0;
  while (p < kScanLimit && p + 4 <= have && !ConfirmedFrame(scan, have, p, offset, in->length)) ++p;
  info->dataOffset = static_cast<int32_t>(std::min<uint64_t>(offset + p, INT32_MAX));
  if (p >= kScanLimit || p + 4 > have) return kProbeUnknownFormat;
  std::memcpy(in->window, scan + p, 4);
  return ProbeFrameHeader(in->window, info);
}

int ProbeWindow(ProbeInput* in, StreamInfo* info) {
  uint8_t* w = in->window;
  if (StartsWith(w, "ID3")) return ProbeBehindTags(in, info);
  if (StartsWith(w, "RIFF")) return ProbeRiff(in, info);
  return ProbeFrameHeader(w, info);
}

}  // namespace

int ProbeInputBytes(const uint8_t* data, size_t size, StreamInfo* info) {
  *info = StreamInfo{};
  ProbeInput probe{};
  ProbeInput* in = &probe;
  if (size > 0) std::memcpy(in->window, data, size < kProbeWindow ? size : kProbeWindow);
  in->length = size;
  in->data = data;
  in->size = size;
  return ProbeWindow(in, info);
}

int ProbeInputFile(const char* path, StreamInfo* info) {
  *info = StreamInfo{};
  if (IsDirectoryPath(path)) return kProbeCannotOpen;
  File file;
  if (file.Open(path, FileMode::kRead, false, FileShare::kReadWrite) != 0) return kProbeCannotOpen;
  ProbeInput probe{};
  ProbeInput* in = &probe;
  if (file.Read(in->window, sizeof in->window) < 0) return kProbeCannotOpen;
  long long length = file.Size();
  in->length = length > 0 ? static_cast<uint64_t>(length) : 0;
  in->file = &file;
  int result = ProbeWindow(in, info);
  file.Close();
  return result;
}
