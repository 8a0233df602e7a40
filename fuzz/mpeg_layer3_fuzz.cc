// Fuzz harness: Layer III frames with damaged side information and main data.
// Each frame is one selector byte (ID, sampling frequency, bitrate, mode, mode
// extension, CRC) turned into a valid Layer III header, followed by the fuzz
// bytes as the rest of the frame, so that every frame reaches the side
// information, the reservoir, the scalefactors and the Huffman decoding.
// The decoder must stay inside its ring, spectrum arrays and tables.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "mpegdec/mpeg_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (MpegDecoderInit(), true);
  (void)ready;
  static uint8_t frame[1441 + 4];
  static int16_t pcm[kMpegMaxPcmSamples];
  MpegDecoderResetPlayer(0);
  MpegDecoderResetSource(0, 0);
  size_t p = 0;
  for (int n = 0; n < 16 && p + 2 <= size; ++n) {
    uint8_t a = data[p++];
    uint8_t b = data[p++];
    int id = a & 1;
    int sf = (a >> 1) % 3;
    int bitrateIndex = 1 + (b & 15) % 14;
    int mode = (a >> 3) & 3;
    int modeExtension = (a >> 5) & 3;
    int protection = (a >> 7) & 1;
    frame[0] = 0xFF;
    frame[1] = static_cast<uint8_t>(0xE0 | (1 << 4) | (id << 3) | (1 << 1) | protection);
    frame[2] = static_cast<uint8_t>((bitrateIndex << 4) | (sf << 2) | ((b >> 4) & 1) << 1);
    frame[3] = static_cast<uint8_t>((mode << 6) | (modeExtension << 4));
    int length = MpegFrameLength(frame);
    if (length <= 4 || length > static_cast<int>(sizeof frame)) continue;
    size_t body = static_cast<size_t>(length - 4);
    size_t take = size - p < body ? size - p : body;
    std::memcpy(frame + 4, data + p, take);
    std::memset(frame + 4 + take, 0, body - take);
    p += take;
    int written = 0;
    MpegDecodeFrame(frame, static_cast<size_t>(length), (b & 0x20) ? nullptr : pcm, 0, 0, 0, &written);
    if (written < 0 || written > kMpegMaxPcmSamples) __builtin_trap();
  }
  return 0;
}
