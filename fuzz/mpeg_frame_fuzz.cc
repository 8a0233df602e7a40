// Fuzz harness: ReadMpegFrame over memory, feeding every frame it returns to
// the decoder as the decode-to-WAVE driver does. The first two bytes choose
// the first frame's length (the resynchronisation window); the reference
// header is the next four bytes. Every frame returned must be as long as its
// own header says.
#include <cstddef>
#include <cstdint>

#include "layerforge/decode_to_wave.h"
#include "mpegdec/mpeg_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (MpegDecoderInit(), true);
  (void)ready;
  if (size < 6) return 0;
  int frameLength = ((data[0] << 8) | data[1]) % 3100;
  uint32_t reference = (uint32_t{data[2]} << 24) | (uint32_t{data[3]} << 16) |
                       (uint32_t{data[4]} << 8) | data[5];
  MemoryByteSource source(data + 2, size - 2);
  MpegDecoderResetPlayer(9);
  MpegDecoderResetSource(0, 9);
  static uint8_t buffer[kMpegFrameBufferSize];
  static int16_t pcm[kMpegMaxPcmSamples];
  for (int frames = 0; frames < 24; ++frames) {
    int n = ReadMpegFrameFrom(&source, buffer, frameLength, reference);
    if (n <= 0) break;
    if (n + kMpegLookAhead >= kMpegFrameBufferSize || n != MpegFrameBytes(buffer, reference)) __builtin_trap();
    MpegDecodeFrame(buffer, static_cast<size_t>(n), pcm, 0, 9, 0);
  }
  return 0;
}
