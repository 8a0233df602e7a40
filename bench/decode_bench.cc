// Decodes a raw MPEG audio file (Layer II or III frames, nothing in front) with
// our decoder into raw 16-bit PCM, for timing beside other decoders and for
// checking output by hand:
//   decode_bench IN.mp2 OUT.raw   (OUT.raw may be - to discard the output)
#include <cstdio>
#include <cstring>
#include <vector>

#include "mpegdec/mpeg_decoder.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: decode_bench IN OUT.raw\n");
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  if (in == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  // The whole file in one read into a buffer of its size.
  std::vector<uint8_t> data;
  if (std::fseek(in, 0, SEEK_END) == 0) {
    long size = std::ftell(in);
    if (size > 0) data.resize(static_cast<size_t>(size));
    std::rewind(in);
  }
  data.resize(std::fread(data.data(), 1, data.size(), in));
  std::fclose(in);
  bool discard = std::strcmp(argv[2], "-") == 0;
  std::FILE* out = discard ? nullptr : std::fopen(argv[2], "wb");
  if (!discard && out == nullptr) {
    std::perror(argv[2]);
    return 1;
  }

  MpegDecoderInit();
  MpegDecoderResetPlayer(9);
  MpegDecoderResetSource(0, 9);
  static int16_t pcm[kMpegMaxPcmSamples];
  size_t pos = 0;
  long frames = 0;
  while (pos + 4 <= data.size()) {
    int length = MpegFrameLength(&data[pos]);
    if (length == 0 || pos + static_cast<size_t>(length) > data.size()) break;
    int samples = 0;
    MpegDecodeFrame(&data[pos], static_cast<size_t>(length), pcm, 0, 9, 0, &samples);
    if (out != nullptr) std::fwrite(pcm, sizeof(int16_t), static_cast<size_t>(samples), out);
    pos += static_cast<size_t>(length);
    ++frames;
  }
  if (out != nullptr) std::fclose(out);
  std::fprintf(stderr, "%ld frames\n", frames);
  return 0;
}
