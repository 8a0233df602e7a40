// The configuration and version records of our encoder library, read and
// written byte by byte (little-endian). Pure functions; any thread.
#pragma once

#include <cstdint>

struct VendleSettings {
  int frequency = 0;    // Hz
  bool mpeg1 = false;   // MPEG-1 (32, 44.1, 48 kHz) or MPEG-2 (16, 22.05, 24 kHz)
  int mode = 0;         // 0 stereo, 1 joint stereo, 3 mono
  int channels = 0;     // 1 for mono, else 2
  int bitrate = 0;      // kbit/s
  int privateFlag = 0;  // header flags, 0 or 1
  int crc = 0;
  int copyright = 0;
  int original = 0;
  bool padding = true;  // false: no frame carries the padding byte (record kind 1)
};

// Library version and the Layer II engine version it reports.
constexpr uint8_t kVendleMajor = 1;
constexpr uint8_t kVendleMinor = 0;
constexpr uint8_t kVendleEngineMajor = 1;
constexpr uint8_t kVendleEngineMinor = 0;

// Reads a record of kind 0 (VENDLE_CONFIG_SIZE bytes) or kind 1
// (VENDLE_CONFIG_SIZE_1 bytes: the same fields, then the padding choice). Returns VENDLE_OK with *settings
// filled, or the code of the first thing Layer II does not allow.
uint32_t VendleReadConfig(const uint8_t* record, VendleSettings* settings);

// True when Layer II defines bitrate (kbit/s) for the version and mode.
bool VendleBitrateAllowed(bool mpeg1, int mode, int bitrate);

// Fills a VENDLE_VERSION_SIZE-byte record (cleared by the caller): the four
// version bytes, then the description text with the engine's version.
void VendleFillVersion(uint8_t* record, const char* engineVersion);
