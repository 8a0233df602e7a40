/*
 * Drives the encoder through its C-style interface: it builds raw configuration records, opens
 * streams with beInitStream, encodes with beEncodeChunk, and flushes with beDeinitStream before
 * releasing with beCloseStream. Each stream handle is an integer that every later call takes.
 * After the flush, the handle rejects encoding but can still be closed once. The version record is
 * checked separately.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "vendle2/config_record.h"
#include "vendle2/encoder_interface.h"

namespace {

std::vector<uint8_t> Config(uint32_t kind, uint32_t frequency, uint8_t mode, uint16_t bitrate) {
  // Records of kind 1 have their own size, and every byte not set below stays zero.
  std::vector<uint8_t> r(kind == 1 ? VENDLE_CONFIG_SIZE_1 : VENDLE_CONFIG_SIZE, 0);
  // Fields are little-endian: the kind goes in bytes 0–3 and the frequency in bytes 4–7; the
  // bitrate in bytes 9–10 follows the same order.
  for (int i = 0; i < 4; ++i) r[i] = static_cast<uint8_t>(kind >> (8 * i));
  for (int i = 0; i < 4; ++i) r[4 + i] = static_cast<uint8_t>(frequency >> (8 * i));
  r[8] = mode;
  r[9] = static_cast<uint8_t>(bitrate);
  r[10] = static_cast<uint8_t>(bitrate >> 8);
  r[19] = 1;  // copyright
  return r;
}

TEST(Vendle2, ConfigurationChecks) {
  struct Case {
    const char* name;
    uint32_t kind, frequency;
    uint8_t mode;
    uint16_t bitrate;
    uint32_t expected;
  } cases[] = {
      {"44.1 kHz stereo 128", 0, 44100, 0, 128, VENDLE_OK},
      {"48 kHz joint 384", 0, 48000, 1, 384, VENDLE_OK},
      {"32 kHz mono 32", 0, 32000, 3, 32, VENDLE_OK},
      {"22.05 kHz stereo 160", 0, 22050, 0, 160, VENDLE_OK},
      {"16 kHz mono 8", 0, 16000, 3, 8, VENDLE_OK},
      {"24 kHz joint 144", 0, 24000, 1, 144, VENDLE_OK},
      {"22.05 kHz stereo 192", 0, 22050, 0, 192, VENDLE_BAD_BITRATE},
      {"44.1 kHz mono 224", 0, 44100, 3, 224, VENDLE_BAD_BITRATE},
      {"44.1 kHz stereo 48", 0, 44100, 0, 48, VENDLE_BAD_BITRATE},
      {"44.1 kHz stereo 80", 0, 44100, 0, 80, VENDLE_BAD_BITRATE},
      {"44.1 kHz stereo 129", 0, 44100, 0, 129, VENDLE_BAD_BITRATE},
      {"44.1 kHz stereo 0", 0, 44100, 0, 0, VENDLE_BAD_BITRATE},
      {"96 kHz", 0, 96000, 0, 128, VENDLE_BAD_FREQUENCY},
      {"11.025 kHz", 0, 11025, 3, 32, VENDLE_BAD_FREQUENCY},
      {"dual channel mode", 0, 44100, 2, 128, VENDLE_BAD_MODE},
      {"record kind 1, padding as the frequency needs", 1, 44100, 0, 128, VENDLE_OK},
      {"another record kind", 2, 44100, 0, 128, VENDLE_BAD_CONFIG_KIND},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> record = Config(c.kind, c.frequency, c.mode, c.bitrate);
    uint32_t perChunk = 0, room = 0, stream = 0;
    uint32_t result = beInitStream(record.data(), &perChunk, &room, &stream);
    EXPECT_EQ(result, c.expected) << c.name;
    if (result == VENDLE_OK) {
      // Mode 3, named mono in the cases, expects 1152 samples per chunk; the other modes expect
      // 2304, twice as many.
      EXPECT_EQ(perChunk, c.mode == 3 ? 1152u : 2304u) << c.name;
      EXPECT_GE(room, 1729u) << c.name;
      EXPECT_EQ(beCloseStream(stream), VENDLE_OK) << c.name;
    }
  }
}

TEST(Vendle2, EncodesOneFrameAPerChunkAndFlushesTheRest) {
  std::vector<uint8_t> record = Config(0, 44100, 0, 128);
  uint32_t perChunk = 0, room = 0, stream = 0;
  ASSERT_EQ(beInitStream(record.data(), &perChunk, &room, &stream), VENDLE_OK);
  std::vector<int16_t> samples(perChunk);
  // A sine wave at amplitude 8000, stepping 0.05 radians per sample, so the encoder gets a
  // nonsilent signal.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(8000 * std::sin(i * 0.05));
  std::vector<uint8_t> out(room);
  size_t total = 0;
  for (int frame = 0; frame < 10; ++frame) {
    uint32_t produced = 0;
    ASSERT_EQ(beEncodeChunk(stream, perChunk, samples.data(), out.data(), &produced), VENDLE_OK);
    // At 128 kbps and 44.1 kHz, a frame is 144 × 128000 / 44100 ≈ 417.96 bytes, so frames
    // alternate between 417 and 418 bytes.
    ASSERT_TRUE(produced == 417 || produced == 418) << "frame " << frame << ": " << produced;
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0xFD);  // MPEG-1 Layer II, no CRC
    EXPECT_EQ(out[3] & 0x08, 0x08) << "copyright bit";
    // Bit 0x02 of header byte 2 is the padding bit, which marks the one extra byte.
    EXPECT_EQ(produced, (out[2] & 0x02) ? 418u : 417u);
    total += produced;
  }
  uint32_t produced = 0;
  // Half a frame, then the flush encodes it.
  ASSERT_EQ(beEncodeChunk(stream, perChunk / 2, samples.data(), out.data(), &produced), VENDLE_OK);
  // A half chunk is held back and yields no output until the flush.
  EXPECT_EQ(produced, 0u);
  // Passing more samples than one chunk is rejected.
  EXPECT_EQ(beEncodeChunk(stream, perChunk + 2, samples.data(), out.data(), &produced), VENDLE_BAD_ARGUMENT);
  ASSERT_EQ(beDeinitStream(stream, out.data(), &produced), VENDLE_OK);
  EXPECT_GE(produced, 417u);
  // After beDeinitStream, encoding fails, but the handle is still closed once.
  EXPECT_EQ(beEncodeChunk(stream, perChunk, samples.data(), out.data(), &produced), VENDLE_BAD_STREAM);
  EXPECT_EQ(beCloseStream(stream), VENDLE_OK);
  EXPECT_EQ(beCloseStream(stream), VENDLE_BAD_STREAM);
  // Ten frames of at least 417 bytes give at least 4170 bytes.
  EXPECT_GT(total, 4000u);
}

TEST(Vendle2, VersionRecord) {
  uint8_t record[VENDLE_VERSION_SIZE];
  // The 0xAA fill shows any byte that beVersion leaves unwritten.
  std::memset(record, 0xAA, sizeof record);
  beVersion(record);
  EXPECT_EQ(record[0], kVendleMajor);
  EXPECT_LT(record[2], 3) << "an engine below 3 needs no priming";
  // The final byte must be the zero terminator, so the text read from offset 8 stays within the
  // record.
  EXPECT_EQ(record[VENDLE_VERSION_SIZE - 1], 0);
  EXPECT_NE(std::strstr(reinterpret_cast<const char*>(record + 8), "twolame"), nullptr);
}

}  // namespace
