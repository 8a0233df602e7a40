// The state of one decoder and the operations that the layer decoders share:
// the frame header record, the source slots with their main-data rings, the
// mix accumulator, the Layer III working arrays, the header-window and ring
// bit readers, the ring append, the synthesis filterbank and the PCM hand-off.
//
// Every operation works on the decoder it is handed, from inside a frame
// decode (or a reset) of that decoder; one decoder is used by one thread at a
// time. The tables the layers build once (BuildSynthesisTables and the layer
// tables) are shared by all decoders and only read after EnsureDecoderTables.
// Only code inside mpegdec/ includes this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "mpegdec/layer3_requant.h"
#include "mpegdec/layer3_side_info.h"
#include "mpegdec/ring_size.h"

namespace mpegdec {

constexpr int kPlayers = 10;
constexpr int kSources = 4;
constexpr int kSlots = kSources * kPlayers;     // slot = source * 10 + player
constexpr int kSubbands = 32;
constexpr int kMixSamples = 36;                 // subband samples per frame period
constexpr int kGranuleSamples = 18;             // subband samples per synthesis block
constexpr int kStagingSamples = 1152;           // 576 sample frames of 2 channels
constexpr int kWindowBytes = 40;                // side information (32) + look-ahead

// One frame header, each field as read from the stream (ISO/IEC 11172-3 names).
struct FrameHeader {
  int32_t id;                 // 1 = MPEG-1, 0 = MPEG-2 lower sampling frequencies
  int32_t layer;              // raw code: 1 = Layer III, 2 = Layer II, 3 = Layer I
  int32_t protectionBit;      // 0 = a 16-bit CRC follows the header
  int32_t bitrateIndex;       // 1 to 14 once parsed successfully
  int32_t samplingFrequency;  // 0 to 2
  int32_t paddingBit;
  int32_t privateBit;
  int32_t mode;               // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
  int32_t modeExtension;      // 0 when mode is 0
  int32_t copyright;
  int32_t original;
  int32_t emphasis;           // read, never applied
};

// Decoding state of one (source, player) pair, carried from frame to frame.
struct SourceSlot {
  int32_t bitPosition;        // bit index into ring, always modulo 32768
  int32_t ringFill;           // where the next main data is appended, 0 to 4095
  int32_t awaitingReservoir;  // Layer III: 1 after a reset until a frame decodes
  int32_t bankedBytes;        // Layer III: main-data bytes banked while awaiting
  float overlap[2][kSubbands][kGranuleSamples];  // Layer III hybrid filterbank
  uint8_t ring[kRingBytes];   // read as a circular bit stream
};

// Synthesis filterbank state of one player's channel. The standard's FIFO V of
// 16 slots of 64 values is held as two buffers of 17 rows by 16 slot columns:
// each slot contributes 17 values to each buffer, and the slot columns rotate
// (newest moves down by one per slot) so nothing is ever shifted. See
// synthesis.cc.
struct SynthesisState {
  float buffers[2][17][16];
  int32_t newest;             // column of the newest slot, 0 to 15
  int32_t toggle;             // buffer that the outputs read, 0 or 1
};

struct MpegDecoder {
  std::mutex lock;           // the process-wide decoder's (gDecoder) only
  bool tablesReady = false;  // the shared tables are built

  // The current call.
  const uint8_t* input = nullptr;     // advances through the frame as it is consumed
  const uint8_t* inputEnd = nullptr;  // end of the caller's buffer
  int16_t* output = nullptr;          // null: no PCM wanted; advances per hand-off
  int32_t channels = 0;               // channel count of the current frame

  // Working copy of the current slot (loaded before, stored after a layer decode).
  SourceSlot* slot = nullptr;
  int32_t bitPosition = 0;
  int32_t ringFill = 0;
  int32_t awaitingReservoir = 0;
  int32_t bankedBytes = 0;

  // Header and side-information window, read MSB first.
  uint8_t window[kWindowBytes] = {};
  int32_t windowBit = 0;

  // Mix accumulator: channel, subband, subband sample.
  float mix[2][kSubbands][kMixSamples] = {};
  // Synthesis input block, subband-major: element 18 * sb + t.
  float synthesisInput[kSubbands * kGranuleSamples] = {};
  // PCM of the current 576 sample frames, channel after channel (channel 1
  // from element 576); the hand-off interleaves them.
  int16_t staging[kStagingSamples] = {};

  // Layer III working arrays of the current frame (side information, the two
  // channels' spectra); kept between frames as the frame decode expects.
  SideInfo side = {};
  L3Channel layer3[2] = {};

  SourceSlot slots[kSlots] = {};
  SynthesisState synthesis[kPlayers][2] = {};
};

// The process-wide decoder behind the plain MpegDecoder* functions, under its
// lock.
extern MpegDecoder gDecoder;

// Builds the shared tables once in the process; any thread may call it.
void EnsureDecoderTables();

// ---- Frame header (frame_header.cc) ----

// Bitrate in kbit/s of a parsed header (0 for index 0), and sampling frequency in Hz.
int BitrateKbps(const FrameHeader& header);
int SamplingFrequencyHz(const FrameHeader& header);
// Bytes of the frame the header starts, padding included (Layer II or III).
int FrameBytes(const FrameHeader& header);

// Searches [d.input, d.inputEnd) for a header, one byte at a time,
// and parses it into *header. On 0 the input position stands right behind the
// 4 header bytes; on kMpegUnsupportedVersion, kMpegLayerOne or kMpegFreeFormat a
// candidate was found but is not decoded; kMpegNoFrame when the search reaches
// the end of the buffer.
int FindAndParseHeader(MpegDecoder& d, FrameHeader* header);

// ---- Bit readers and ring (bit_reader.cc) ----

// Copies count bytes (at most kWindowBytes - 4) from the input into the header
// window, zero-filling the rest, and starts reading it at bit 0. Bytes beyond
// the end of the caller's buffer read as 0. The input position moves by count.
void LoadWindow(MpegDecoder& d, int count);
// Reads n bits (1 to 25) from the header window, MSB first.
uint32_t ReadWindowBits(MpegDecoder& d, int n);

// Reads n bits (0 to 25) from the current slot's ring at the working bit
// position; bytes are taken modulo 4096, the position advances modulo 32768.
uint32_t ReadRingBits(MpegDecoder& d, int n);
// Appends length bytes (at most 2048) from the input to the current slot's ring
// at the working ring fill, wrapping at 4096; the input position moves by length
// (bytes past the caller's buffer are appended as 0).
void AppendToRing(MpegDecoder& d, int length);

// Copies 576 * channels samples from the staging buffer to the output position,
// interleaving the channels, and advances it. Does nothing when the output
// position is null.
void HandOffPcm(MpegDecoder& d);

// ---- Synthesis (synthesis.cc) ----

// Builds the re-ordered, scaled synthesis window and the DCT constants.
void BuildSynthesisTables();
// Clears both channel states of a player.
void ResetSynthesis(MpegDecoder& d, int player);
// One time slot: reads column t of the synthesis input block, advances the
// (player, channel) state and writes 32 samples into the channel's run of the
// staging buffer (elements 32t .. 32t + 31 of it).
void SynthesiseSlot(MpegDecoder& d, int player, int channel, int t);
// Runs slots 0 to 17 on (player, channel) from mix samples first .. first + 17
// of all subbands of channel, as SynthesiseSlot would from a block holding them.
void SynthesiseFromMix(MpegDecoder& d, int player, int channel, int first);

}  // namespace mpegdec
