// The MPEG audio decoder's calling interface: MPEG-1 and MPEG-2 (lower sampling
// frequencies) Layer II and Layer III frames in, 16-bit PCM out.
//
// A decoder is a small mixing engine: 10 players (each with its own synthesis
// filterbank, producing one PCM stream), and per player up to 4 sources
// (independent MPEG streams, mixed in the subband domain, each with its own
// gain). A (source, player) pair owns one of 40 source slots. The converter
// uses player 9, source 0 and gain 0.
//
// Threads: an MpegAudioDecoder belongs to one thread at a time; several
// decoders decode on several threads at once (the tables they share are built
// once and only read). The plain MpegDecoder* functions drive one process-wide
// decoder behind a lock, so calls from several threads are serialised;
// keeping the frames of one stream in order is the caller's business.
// Nothing here touches files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Result codes of MpegDecodeFrame.
constexpr int kMpegOk = 0;                   // decoded (or banked, Layer III)
constexpr int kMpegUnsupportedVersion = 2;   // sync 0xFFE: MPEG 2.5 or reserved
constexpr int kMpegLayerOne = 4;             // Layer I is not decoded
constexpr int kMpegFreeFormat = 16;          // bitrate index 0
constexpr int kMpegNoFrame = -1;             // no header in the buffer, the frame
                                             // runs past its end, or bad arguments

// What a frame decode did; the codes above are its numbers at the plain face.
enum class [[nodiscard]] MpegFrameResult {
  kDecoded = kMpegOk,                         // decoded (or banked, Layer III)
  kUnsupportedVersion = kMpegUnsupportedVersion,
  kLayerOne = kMpegLayerOne,
  kFreeFormat = kMpegFreeFormat,
  kNoFrame = kMpegNoFrame,
};

constexpr int kMpegPlayers = 10;
constexpr int kMpegSources = 4;
// Room the PCM buffer must have: 1152 sample frames of 2 channels.
constexpr int kMpegMaxPcmSamples = 2304;

// Builds the tables the first time it runs in the process. Returns 0. Call it
// once before any other operation.
int MpegDecoderInit();

// Clears the synthesis state of both channels of player (0 to 9). Returns 0.
int MpegDecoderResetPlayer(int player);

// Resets the slot of (source 0 to 3, player 0 to 9) for a new stream: bit
// position and ring fill 0, awaiting the Layer III reservoir, nothing banked,
// overlap zero. Also clears the shared synthesis input block and the current
// channel count. The ring's bytes are left as they are.
void MpegDecoderResetSource(int source, int player);

// Decodes one frame of source for player. frame holds length bytes, starting
// with the frame's header; the header search looks no further than length, and
// a frame that the header says is longer than what is left of the buffer is
// refused (kMpegNoFrame). gain is in tenths of a decibel (0 = unity).
//
// Source 0 clears the mix first; every source adds its subband samples times its
// gain. When pcmOut is not null the player's mix is synthesised and handed out:
// 1152 sample frames per Layer II and MPEG-1 Layer III frame, 576 per MPEG-2
// Layer III frame, none for a Layer III frame held back for its reservoir.
// Stereo comes out interleaved left, right; mono plain. pcmOut needs room for
// kMpegMaxPcmSamples. *samplesOut, when given, receives the number of 16-bit
// samples written (all channels).
//
// Returns 0 or one of the codes above; a non-zero code changes no state and
// writes nothing. Out-of-range source or player gives kMpegNoFrame.
int MpegDecodeFrame(const uint8_t* frame, size_t length, int16_t* pcmOut, int source,
                    int player, int gain, int* samplesOut = nullptr);

namespace mpegdec {
struct MpegDecoder;
}

// One decoder with its own players and sources (about 400 KB, on the heap).
// The operations are those of the plain functions above, on this decoder
// alone, without a lock.
class MpegAudioDecoder {
 public:
  MpegAudioDecoder();  // builds the shared tables when no decoder has yet
  ~MpegAudioDecoder();
  MpegAudioDecoder(const MpegAudioDecoder&) = delete;
  MpegAudioDecoder& operator=(const MpegAudioDecoder&) = delete;

  void ResetPlayer(int player);
  void ResetSource(int source, int player);
  MpegFrameResult DecodeFrame(const uint8_t* frame, size_t length, int16_t* pcmOut, int source,
                              int player, int gain, int* samplesOut = nullptr);

 private:
  std::unique_ptr<mpegdec::MpegDecoder> state_;
};

// Bytes of the frame whose 4 header bytes are at header (padding included), or 0
// when they are not the header of a frame this decoder takes (Layer II or III,
// MPEG-1 or MPEG-2, not free format). Needs no lock and no initialisation.
int MpegFrameLength(const uint8_t* header);

// What the four header bytes of a frame say, by the standard tables. Plain
// data, filled by MpegReadFrameHeader.
struct MpegFrameFacts {
  int version = 0;      // (byte 1 >> 3) & 3: 3 MPEG-1, 2 MPEG-2 (lower sampling
                        // frequencies), 0 the lower extension, 1 reserved
  int layer = 0;        // 1, 2 or 3 (Layer I, II, III); 0 the reserved code
  int bitrateKbps = 0;  // 0 for free format and the forbidden index
  int frequencyHz = 0;  // 0 for the reserved code
  int padding = 0;      // 1 when the frame carries a padding byte
  int mode = 0;         // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
  int frameBytes = 0;   // padding included; 0 for Layer I, free format and the
                        // reserved or forbidden codes
};

// Reads the header whose 4 bytes are at header. The bitrate rows follow the ID
// bit (a reserved version reads as MPEG-1); the lower extension has half the
// MPEG-2 sampling frequencies and the MPEG-2 bitrates and frame sizes. Returns
// false, with *facts all zero, when the bytes do not start with the 11 sync
// bits. Needs no lock and no initialisation.
bool MpegReadFrameHeader(const uint8_t* header, MpegFrameFacts* facts);

