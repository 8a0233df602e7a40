// The decoder's entry points: initialisation, resets and one frame. Every entry
// point takes the decoder lock; the state they work on is gDecoder.
#include <cmath>
#include <cstring>

#include "mpegdec/decoder_state.h"
#include "mpegdec/layer2.h"
#include "mpegdec/layer3.h"
#include "mpegdec/mpeg_decoder.h"

using namespace mpegdec;

int MpegDecoderInit() {
  std::lock_guard<std::mutex> guard(gDecoder.lock);
  if (!gDecoder.tablesReady) {
    BuildSynthesisTables();
    BuildLayer2Tables();
    Layer3BuildTables();
    gDecoder.tablesReady = true;
  }
  return 0;
}

int MpegDecoderResetPlayer(int player) {
  if (player < 0 || player >= kPlayers) return 0;
  std::lock_guard<std::mutex> guard(gDecoder.lock);
  ResetSynthesis(player);
  return 0;
}

void MpegDecoderResetSource(int source, int player) {
  if (source < 0 || source >= kSources || player < 0 || player >= kPlayers) return;
  std::lock_guard<std::mutex> guard(gDecoder.lock);
  SourceSlot& slot = gDecoder.slots[source * kPlayers + player];
  slot.bitPosition = 0;
  slot.ringFill = 0;
  slot.awaitingReservoir = 1;
  slot.bankedBytes = 0;
  std::memset(slot.overlap, 0, sizeof slot.overlap);
  std::memset(gDecoder.synthesisInput, 0, sizeof gDecoder.synthesisInput);
  gDecoder.channels = 0;
}

int MpegDecodeFrame(const uint8_t* frame, size_t length, int16_t* pcmOut, int source,
                    int player, int gain, int* samplesOut) {
  if (samplesOut != nullptr) *samplesOut = 0;
  if (frame == nullptr || source < 0 || source >= kSources || player < 0 ||
      player >= kPlayers) {
    return kMpegNoFrame;
  }
  MpegDecoder& d = gDecoder;
  std::lock_guard<std::mutex> guard(d.lock);
  if (!d.tablesReady) return kMpegNoFrame;
  d.input = frame;
  d.inputEnd = frame + length;
  d.output = nullptr;

  FrameHeader header;
  int code = FindAndParseHeader(&header);
  if (code != kMpegOk) return code;
  // The whole frame must lie inside the caller's buffer.
  if (FrameBytes(header) > (d.inputEnd - d.input) + 4) return kMpegNoFrame;

  d.output = pcmOut;
  if (header.protectionBit == 0) d.input += 2;  // the CRC is not checked
  if (source == 0) std::memset(d.mix, 0, sizeof d.mix);

  SourceSlot& slot = d.slots[source * kPlayers + player];
  d.slot = &slot;
  d.bitPosition = slot.bitPosition;
  d.ringFill = slot.ringFill;
  d.awaitingReservoir = slot.awaitingReservoir;
  d.bankedBytes = slot.bankedBytes;

  // Tenths of a decibel to an amplitude factor; gain 0 gives exactly 1.
  float factor = gain == 0 ? 1.0f : static_cast<float>(std::pow(10.0, gain / 200.0));
  if (header.layer == 1) {
    DecodeLayer3(header, source, player, factor);
  } else {
    DecodeLayer2(header, source, player, factor);
  }

  slot.bitPosition = d.bitPosition & kRingBitMask;
  slot.ringFill = d.ringFill & (kRingBytes - 1);
  slot.awaitingReservoir = d.awaitingReservoir;
  slot.bankedBytes = d.bankedBytes;
  if (samplesOut != nullptr && pcmOut != nullptr) {
    *samplesOut = static_cast<int>(d.output - pcmOut);
  }
  d.output = nullptr;
  d.slot = nullptr;
  return kMpegOk;
}
