// Reading the configuration record and filling the version record of our
// encoder library; the Layer II bitrate rules. See config_record.h.
#include "vendle2/config_record.h"

#include <cstdio>

#include "vendle2/encoder_interface.h"

namespace {

// Little-endian: bytes 44 AC 00 00 give 0xAC44 = 44100.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Layer II bitrates in kbit/s; only exact members pass.
constexpr int kMpeg1Bitrates[] = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
constexpr int kMpeg2Bitrates[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};

template <size_t N>
bool InTable(const int (&table)[N], int value) {
  for (int entry : table) {
    if (entry == value) return true;
  }
  return false;
}

}  // namespace

// MPEG-2 ignores the mode. Example: MPEG-1 stereo at 80 is in the table but is neither 64 nor at
// least 96, so it is refused. MPEG-1 mono at 224 fails the 192 limit.
bool VendleBitrateAllowed(bool mpeg1, int mode, int bitrate) {
  if (!mpeg1) return InTable(kMpeg2Bitrates, bitrate);
  if (!InTable(kMpeg1Bitrates, bitrate)) return false;
  // MPEG-1 Layer II: one channel up to 192 kbit/s; two channels from 64 kbit/s
  // on, except 80.
  if (mode == 3) return bitrate <= 192;
  return bitrate == 64 || bitrate >= 96;
}

// Layout: kind 0–3, frequency 4–7, mode 8, bitrate 9–10, four flags of four bytes each from 11,
// and padding 27–30 for kind 1 only. Checks run in the order kind, frequency, mode, bitrate, so
// the first failure's code is returned. By then, s may already be partly filled.
uint32_t VendleReadConfig(const uint8_t* r, VendleSettings* s) {
  uint32_t kind = Le32(r);
  if (kind != 0 && kind != 1) return VENDLE_BAD_CONFIG_KIND;
  uint32_t frequency = Le32(r + 4);
  switch (frequency) {
    case 32000: case 44100: case 48000: s->mpeg1 = true; break;
    case 16000: case 22050: case 24000: s->mpeg1 = false; break;
    default: return VENDLE_BAD_FREQUENCY;
  }
  s->frequency = static_cast<int>(frequency);
  s->mode = r[8];
  if (s->mode != 0 && s->mode != 1 && s->mode != 3) return VENDLE_BAD_MODE;
  s->channels = s->mode == 3 ? 1 : 2;
  // Two bytes little-endian: 80 00 gives 128 kbit/s.
  s->bitrate = r[9] | (r[10] << 8);
  if (!VendleBitrateAllowed(s->mpeg1, s->mode, s->bitrate)) return VENDLE_BAD_BITRATE;
  s->privateFlag = Le32(r + 11) != 0;
  s->crc = Le32(r + 15) != 0;
  s->copyright = Le32(r + 19) != 0;
  s->original = Le32(r + 23) != 0;
  // Kind 0 always pads. Kind 1 pads only when its field is zero, so a nonzero value turns padding
  // off.
  s->padding = kind == 0 || Le32(r + 27) == 0;
  return VENDLE_OK;
}

// Bytes 4–7 keep the caller's zeros. snprintf limits the text to the remaining 260 bytes and
// NUL-terminates it, cutting a long engine version short.
void VendleFillVersion(uint8_t* record, const char* engineVersion) {
  record[0] = kVendleMajor;
  record[1] = kVendleMinor;
  record[2] = kVendleEngineMajor;
  record[3] = kVendleEngineMinor;
  // The text occupies the rest of the record, NUL-terminated.
  std::snprintf(reinterpret_cast<char*>(record + 8), VENDLE_VERSION_SIZE - 8,
                "vendle2 %u.%u, MPEG-1/2 Layer II, engine twolame %s", kVendleMajor, kVendleMinor,
                engineVersion != nullptr ? engineVersion : "?");
}
