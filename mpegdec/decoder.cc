// The decoder's entry points: the tables, the resets and one frame, on a
// decoder object or on the process-wide decoder (gDecoder) behind its lock.
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include "mpegdec/decoder_state.h"
#include "mpegdec/layer2.h"
#include "mpegdec/layer3.h"
#include "mpegdec/mpeg_decoder.h"

using namespace mpegdec;

namespace {

void ResetPlayerOf(MpegDecoder& d, int player) {
  // Out-of-range players are ignored without a report.
  if (player < 0 || player >= kPlayers) return;
  ResetSynthesis(d, player);
}

void ResetSourceOf(MpegDecoder& d, int source, int player) {
  if (source < 0 || source >= kSources || player < 0 || player >= kPlayers) return;
  // Slot index is source * kPlayers + player, for example source 2, player 3 gives slot 23.
  SourceSlot& slot = d.slots[source * kPlayers + player];
  slot.bitPosition = 0;
  slot.ringFill = 0;
  // A reset slot waits for a reservoir again; synthesisInput and channels are cleared too, though
  // they belong to the whole decoder, not to this slot.
  slot.awaitingReservoir = 1;
  slot.bankedBytes = 0;
  std::memset(slot.overlap, 0, sizeof slot.overlap);
  std::memset(d.synthesisInput, 0, sizeof d.synthesisInput);
  d.channels = 0;
}

int DecodeFrameOf(MpegDecoder& d, const uint8_t* frame, size_t length, int16_t* pcmOut,
                  int source, int player, int gain, int* samplesOut) {
  // Set first so every early return reports 0 samples.
  if (samplesOut != nullptr) *samplesOut = 0;
  if (frame == nullptr || source < 0 || source >= kSources || player < 0 ||
      player >= kPlayers) {
    return kMpegNoFrame;
  }
  // tablesReady is set only by MpegDecoderInit or the MpegAudioDecoder constructor; before that
  // every frame is refused.
  if (!d.tablesReady) return kMpegNoFrame;
  d.input = frame;
  d.inputEnd = frame + length;
  // Output stays null until the header checks pass, so a refused frame writes no PCM.
  d.output = nullptr;

  FrameHeader header;
  int code = FindAndParseHeader(d, &header);
  if (code != kMpegOk) return code;
  // The whole frame must lie inside the caller's buffer.
  if (FrameBytes(header) > (d.inputEnd - d.input) + 4) return kMpegNoFrame;

  d.output = pcmOut;
  if (header.protectionBit == 0) d.input += 2;  // the CRC is not checked
  // Only source 0 clears the mix; frames of sources 1 to 3 find it as the earlier calls left it.
  if (source == 0) std::memset(d.mix, 0, sizeof d.mix);

  SourceSlot& slot = d.slots[source * kPlayers + player];
  d.slot = &slot;
  // The layer decoders work on these working copies in d; the slot is written back after them.
  d.bitPosition = slot.bitPosition;
  d.ringFill = slot.ringFill;
  d.awaitingReservoir = slot.awaitingReservoir;
  d.bankedBytes = slot.bankedBytes;

  // Tenths of a decibel to an amplitude factor; gain 0 gives exactly 1.
  float factor = gain == 0 ? 1.0f : static_cast<float>(std::pow(10.0, gain / 200.0));
  // Raw layer code 1 is Layer III; any other code that passed the header checks goes to Layer II.
  if (header.layer == 1) {
    DecodeLayer3(d, header, source, player, factor);
  } else {
    DecodeLayer2(d, header, source, player, factor);
  }

  // Stored masked, so the slot keeps bitPosition modulo 32768 and ringFill within 0 to 4095.
  slot.bitPosition = d.bitPosition & kRingBitMask;
  slot.ringFill = d.ringFill & (kRingBytes - 1);
  slot.awaitingReservoir = d.awaitingReservoir;
  slot.bankedBytes = d.bankedBytes;
  if (samplesOut != nullptr && pcmOut != nullptr) {
    *samplesOut = static_cast<int>(d.output - pcmOut);
  }
  // Cleared so the decoder keeps no pointer into the caller's buffers after the call.
  d.output = nullptr;
  d.slot = nullptr;
  return kMpegOk;
}

}  // namespace

namespace mpegdec {

void EnsureDecoderTables() {
  static std::once_flag built;
  // call_once builds the tables a single time even when several threads or decoders get here
  // together.
  std::call_once(built, [] {
    BuildSynthesisTables();
    BuildLayer2Tables();
    Layer3BuildTables();
  });
}

}  // namespace mpegdec

int MpegDecoderInit() {
  // Takes gDecoder's lock like every other MpegDecoder* entry point, and always returns 0.
  std::lock_guard<std::mutex> guard(gDecoder.lock);
  EnsureDecoderTables();
  gDecoder.tablesReady = true;
  return 0;
}

int MpegDecoderResetPlayer(int player) {
  std::lock_guard<std::mutex> guard(gDecoder.lock);
  ResetPlayerOf(gDecoder, player);
  return 0;
}

void MpegDecoderResetSource(int source, int player) {
  std::lock_guard<std::mutex> guard(gDecoder.lock);
  ResetSourceOf(gDecoder, source, player);
}

int MpegDecodeFrame(const uint8_t* frame, size_t length, int16_t* pcmOut, int source,
                    int player, int gain, int* samplesOut) {
  std::lock_guard<std::mutex> guard(gDecoder.lock);
  return DecodeFrameOf(gDecoder, frame, length, pcmOut, source, player, gain, samplesOut);
}

// Each object owns its own decoder state and takes no lock, so one object must be used by one
// thread at a time.
MpegAudioDecoder::MpegAudioDecoder() : state_(std::make_unique<MpegDecoder>()) {
  EnsureDecoderTables();
  state_->tablesReady = true;
}

MpegAudioDecoder::~MpegAudioDecoder() = default;

void MpegAudioDecoder::ResetPlayer(int player) { ResetPlayerOf(*state_, player); }

void MpegAudioDecoder::ResetSource(int source, int player) { ResetSourceOf(*state_, source, player); }

MpegFrameResult MpegAudioDecoder::DecodeFrame(const uint8_t* frame, size_t length, int16_t* pcmOut,
                                              int source, int player, int gain, int* samplesOut) {
  return static_cast<MpegFrameResult>(
      DecodeFrameOf(*state_, frame, length, pcmOut, source, player, gain, samplesOut));
}
