// Stand-in for the Layer III decoder while it is being built: every Layer III
// frame decodes to nothing and hands out no PCM.
#include "mpegdec/layer3.h"

namespace mpegdec {

void Layer3BuildTables() {}

int DecodeLayer3(const FrameHeader& header, int source, int player, float gain) {
  gDecoder.channels = header.mode == 3 ? 1 : 2;
  return 0;
}

}  // namespace mpegdec
