// Frame header search and parse, and the standard bitrate and sampling
// frequency tables (ISO/IEC 11172-3 and 13818-3). Runs under the decoder lock.
#include "mpegdec/decoder_state.h"
#include "mpegdec/mpeg_decoder.h"

namespace mpegdec {
namespace {

// kbit/s by ID (0: lower sampling frequencies, 1: MPEG-1), layer code
// (1 = Layer III, 2 = Layer II, 3 = Layer I) and bitrate index. Index 0 is free
// format, 15 forbidden.
constexpr int16_t kBitrates[2][4][16] = {
    {
        {},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    },
    {
        {},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    },
};

// Hz by ID and sampling frequency code (3 is reserved).
constexpr int32_t kFrequencies[2][4] = {
    {22050, 24000, 16000, 0},
    {44100, 48000, 32000, 0},
};

// Bytes of a frame with its padding. Layer II always carries 1152 samples;
// Layer III (layer code 1) 576 below MPEG-1.
int FrameBytesOf(int id, int layerCode, int kbps, int hz, int padding) {
  int perKbit = (layerCode == 1 && id == 0) ? 72000 : 144000;
  return perKbit * kbps / hz + padding;
}

}  // namespace

int BitrateKbps(const FrameHeader& header) {
  return kBitrates[header.id & 1][header.layer & 3][header.bitrateIndex & 15];
}

int SamplingFrequencyHz(const FrameHeader& header) {
  return kFrequencies[header.id & 1][header.samplingFrequency & 3];
}

int FrameBytes(const FrameHeader& header) {
  int frequency = SamplingFrequencyHz(header);
  if (frequency == 0) return 0;
  return FrameBytesOf(header.id, header.layer, BitrateKbps(header), frequency, header.paddingBit);
}

int FindAndParseHeader(MpegDecoder& d, FrameHeader* h) {
  const uint8_t* p = d.input;
  if (p == nullptr || d.inputEnd - p < 4) return kMpegNoFrame;
  for (;; ++p) {
    uint32_t w = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    uint32_t sync = w >> 20;
    if (sync == 0xFFF || sync == 0xFFE) {
      h->id = static_cast<int32_t>((w >> 19) & 1);
      h->layer = static_cast<int32_t>((w >> 17) & 3);
      h->protectionBit = static_cast<int32_t>((w >> 16) & 1);
      h->bitrateIndex = static_cast<int32_t>((w >> 12) & 15);
      h->samplingFrequency = static_cast<int32_t>((w >> 10) & 3);
      h->paddingBit = static_cast<int32_t>((w >> 9) & 1);
      h->privateBit = static_cast<int32_t>((w >> 8) & 1);
      h->mode = static_cast<int32_t>((w >> 6) & 3);
      h->modeExtension = static_cast<int32_t>((w >> 4) & 3);
      if (h->mode == 0) h->modeExtension = 0;
      h->copyright = static_cast<int32_t>((w >> 3) & 1);
      h->original = static_cast<int32_t>((w >> 2) & 1);
      h->emphasis = static_cast<int32_t>(w & 3);
      // 16 one bits (Layer I, MPEG-1, no CRC) are taken for a run of 0xFF, not a header.
      bool fails = h->layer == 0 || h->bitrateIndex == 15 || h->samplingFrequency == 3 ||
                   (h->id == 1 && h->layer == 3 && h->protectionBit == 1);
      if (!fails) {
        d.input = p + 4;
        if (sync == 0xFFE) return kMpegUnsupportedVersion;
        if (h->layer == 3) return kMpegLayerOne;
        if (h->bitrateIndex == 0) return kMpegFreeFormat;
        return kMpegOk;
      }
    }
    if (d.inputEnd - p <= 4) return kMpegNoFrame;
  }
}

}  // namespace mpegdec

bool MpegReadFrameHeader(const uint8_t* header, MpegFrameFacts* facts) {
  *facts = MpegFrameFacts{};
  if (header[0] != 0xFF || (header[1] & 0xE0) != 0xE0) return false;
  mpegdec::FrameHeader h{};
  h.id = (header[1] >> 3) & 1;
  h.layer = (header[1] >> 1) & 3;
  h.bitrateIndex = header[2] >> 4;
  h.samplingFrequency = (header[2] >> 2) & 3;
  h.paddingBit = (header[2] >> 1) & 1;
  facts->version = (header[1] >> 3) & 3;
  facts->layer = h.layer == 0 ? 0 : 4 - h.layer;
  facts->bitrateKbps = mpegdec::BitrateKbps(h);
  facts->frequencyHz = mpegdec::SamplingFrequencyHz(h);
  if (facts->version == 0) facts->frequencyHz /= 2;
  facts->padding = h.paddingBit;
  facts->mode = header[3] >> 6;
  if (facts->layer != 1 && facts->bitrateKbps != 0 && facts->frequencyHz != 0) {
    facts->frameBytes =
        mpegdec::FrameBytesOf(h.id, h.layer, facts->bitrateKbps, facts->frequencyHz, h.paddingBit);
  }
  return true;
}

int MpegFrameLength(const uint8_t* header) {
  MpegFrameFacts facts;
  // Only the 12-bit sync (MPEG-1 and MPEG-2), Layer II and III, a fixed bitrate.
  if (!MpegReadFrameHeader(header, &facts) || (facts.version != 3 && facts.version != 2)) return 0;
  return facts.layer == 1 ? 0 : facts.frameBytes;
}
