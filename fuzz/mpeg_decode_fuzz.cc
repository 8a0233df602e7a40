// Fuzz harness: MpegDecodeFrame on any bytes. The first byte chooses the
// player, the source, the gain and whether PCM is wanted; the rest is decoded
// frame after frame, as a stream would be.
#include <cstddef>
#include <cstdint>

#include "mpegdec/mpeg_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (MpegDecoderInit(), true);
  (void)ready;
  if (size < 1) return 0;
  int player = data[0] % kMpegPlayers;
  int source = (data[0] >> 4) % kMpegSources;
  int gain = (data[0] & 0x08) ? -60 : 0;
  bool wantPcm = (data[0] & 0x80) == 0;
  ++data;
  --size;
  MpegDecoderResetPlayer(player);
  MpegDecoderResetSource(source, player);
  static int16_t pcm[kMpegMaxPcmSamples];
  size_t pos = 0;
  for (int calls = 0; calls < 16 && pos < size; ++calls) {
    int samples = 0;
    MpegDecodeFrame(data + pos, size - pos, wantPcm ? pcm : nullptr, source, player, gain, &samples);
    if (samples < 0 || samples > kMpegMaxPcmSamples) __builtin_trap();
    // On to the next frame, or past the next byte that could start one.
    int length = size - pos >= 4 ? MpegFrameLength(data + pos) : 0;
    if (length > 0) {
      pos += static_cast<size_t>(length);
    } else {
      ++pos;
      while (pos < size && data[pos] != 0xFF) ++pos;
    }
  }
  return 0;
}
