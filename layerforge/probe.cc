// Input probing over a window of the file's first kProbeWindow bytes. The file
// probe and the memory probe fill the same window and share the decision; see
// probe.h for the contract.
#include "layerforge/probe.h"

#include <cstring>

#include "platform/file.h"

namespace {

// Bitrates in kbit/s by index; 0 marks the unusable entries (free format, forbidden).
constexpr int kMpeg1Layer2[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
constexpr int kMpeg1Layer3[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr int kLowFrequency[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
constexpr int kBaseFrequency[3] = {44100, 48000, 32000};

// The fallback scan for a frame behind an ID3v2 tag stops before this offset.
constexpr size_t kScanLimit = kProbeWindow - 3;
// The RIFF chunk walk stops once it reaches this offset.
constexpr size_t kChunkWalkLimit = 2900;

// What the probe needs from the file: its first bytes and, for a long ID3v2
// tag, the four bytes right behind the tag.
struct ProbeInput {
  uint8_t window[kProbeWindow];  // zeros past the end of the file
  bool haveTagFrame = false;     // tagFrame holds the bytes behind the tag
  uint8_t tagFrame[4] = {};
};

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
  if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return kProbeUnknownFormat;
  info->header = 0xFF000000u | (static_cast<uint32_t>(h[1]) << 16) | (static_cast<uint32_t>(h[2]) << 8) | h[3];
  int layer = LayerOf(h[1]);
  if (layer == 0) return kProbeUnknownFormat;
  info->layer = layer;
  bool mpeg1 = (h[1] & 0x08) != 0;
  const int* row = !mpeg1 ? kLowFrequency : (layer == 2 ? kMpeg1Layer2 : kMpeg1Layer3);
  info->bitrate = row[h[2] >> 4];
  if (info->bitrate == 0) return kProbeUnknownFormat;
  int frequencyCode = (h[2] >> 2) & 3;
  if (frequencyCode == 3) return kProbeUnknownFormat;
  int base = kBaseFrequency[frequencyCode];
  int mode = h[3] >> 6;
  info->channels = mode == 3 ? 1 : 2;
  info->jointStereo = mode == 1 ? 1 : 0;
  int version = (h[1] >> 3) & 3;
  // Layer II frames carry 1152 samples at every sampling frequency, so an
  // MPEG-2 frame is 144000 * bitrate / frequency bytes, worked out on the halved
  // frequency itself: doubling a length computed on the base frequency loses
  // the remainder (416 instead of 417 at 64 kbps, 22050 Hz).
  info->frameLength = info->bitrate * 144000 / base;
  if (layer == 2 && version == 2) info->frameLength = info->bitrate * 288000 / base;
  if (version == 2) {
    info->frequency = base / 2;
  } else if (version == 0) {
    info->frequency = base / 4;
  } else {
    info->frequency = base;
  }
  return 0;
}

int ProbeRiff(uint8_t* w, StreamInfo* info) {
  if (!StartsWith(w + 8, "WAVE")) return kProbeUnknownFormat;
  size_t offset = 12;
  while (offset < kChunkWalkLimit && !StartsWith(w + offset, "data")) {
    offset += 8 + (w[offset + 4] | (w[offset + 5] << 8));
  }
  info->dataOffset = static_cast<int32_t>(offset + 8);
  // The format fields are read where a leading "fmt " chunk puts them.
  if (w[21] != 0) return kProbeUnknownFormat;
  int tag = w[20];
  if (tag == 1) {
    if (w[34] != 16) return kProbeUnknownFormat;
    info->channels = w[22];
    info->frequency = w[24] | (w[25] << 8);
    info->layer = 0;
    return info->frequency != 0 && info->channels != 0 ? 0 : kProbeEmptyPcm;
  }
  if (tag != 0x50 && tag != 0x55) return kProbeUnknownFormat;
  // MPEG inside RIFF: the first frame header starts the data chunk's payload;
  // a payload beyond the window reads as zeros.
  size_t payload = offset + 8;
  uint8_t header[4] = {};
  if (payload + 4 <= kProbeWindow) std::memcpy(header, w + payload, 4);
  std::memcpy(w, header, 4);
  return ProbeFrameHeader(w, info);
}

int ProbeWindow(ProbeInput* in, StreamInfo* info) {
  uint8_t* w = in->window;
  if (StartsWith(w, "ID3")) {
    // Probe the frame where the tag's own size puts it; scan for a sync only
    // when no frame header stands there.
    size_t tagSize = Id3TagSize(w);
    const uint8_t* atTag = nullptr;
    if (tagSize != 0 && tagSize + 4 <= kProbeWindow) {
      atTag = w + tagSize;
    } else if (in->haveTagFrame) {
      atTag = in->tagFrame;
    }
    if (atTag != nullptr && IsFrameHeader(atTag)) {
      info->dataOffset = static_cast<int32_t>(tagSize);
      std::memmove(w, atTag, 4);
    } else {
      size_t p = 0;
      while (p < kScanLimit && !IsSync(w + p)) ++p;
      info->dataOffset = static_cast<int32_t>(p);
      if (p < kScanLimit) std::memmove(w, w + p, 4);
    }
  }
  if (StartsWith(w, "RIFF")) return ProbeRiff(w, info);
  return ProbeFrameHeader(w, info);
}

// The offset of the frame behind a tag that reaches past the window, or 0.
size_t TagFrameOffset(const uint8_t* w) {
  if (!StartsWith(w, "ID3")) return 0;
  size_t tagSize = Id3TagSize(w);
  return tagSize + 4 > kProbeWindow ? tagSize : 0;
}

}  // namespace

int ProbeInputBytes(const uint8_t* data, size_t size, StreamInfo* info) {
  *info = StreamInfo{};
  ProbeInput in{};
  if (size > 0) std::memcpy(in.window, data, size < kProbeWindow ? size : kProbeWindow);
  size_t tagFrame = TagFrameOffset(in.window);
  if (tagFrame != 0 && tagFrame <= size && size - tagFrame >= 4) {
    std::memcpy(in.tagFrame, data + tagFrame, 4);
    in.haveTagFrame = true;
  }
  return ProbeWindow(&in, info);
}

int ProbeInputFile(const char* path, StreamInfo* info) {
  *info = StreamInfo{};
  if (IsDirectoryPath(path)) return kProbeCannotOpen;
  File file;
  if (file.Open(path, FileMode::kRead, false, FileShare::kReadWrite) != 0) return kProbeCannotOpen;
  ProbeInput in{};
  if (file.Read(in.window, sizeof in.window) < 0) return kProbeCannotOpen;
  size_t tagFrame = TagFrameOffset(in.window);
  if (tagFrame != 0 && file.Seek(static_cast<long long>(tagFrame), 0) == 0 &&
      file.Read(in.tagFrame, 4) == 4) {
    in.haveTagFrame = true;
  }
  file.Close();
  return ProbeWindow(&in, info);
}
