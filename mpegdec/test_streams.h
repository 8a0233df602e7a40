// Test helpers: making MPEG test streams and reference PCM with the command-line
// tools (twolame, ffmpeg), reading files, and writing Layer II frames bit by bit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mpegdec_test {

// True when twolame and ffmpeg can be run.
bool ToolsAvailable();
// A scratch folder for generated streams (below the build folder when known).
std::string ScratchDir();
// Runs a shell command quietly; true when it exits with 0.
bool RunCommand(const std::string& command);
std::vector<uint8_t> ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// Writes the frames as the data chunk of a RIFF WAVE with format tag 0x50.
bool WriteMpegWave(const std::string& path, const std::vector<uint8_t>& frames, int frequency,
                   int channels);

// MSB-first bit writer for hand-made frames.
struct BitWriter {
  std::vector<uint8_t> bytes;
  int bit = 0;
  void Put(uint32_t value, int n);
  // Pads with zero bytes up to size.
  void PadTo(size_t size);
};

// Decodes a buffer of consecutive frames on (source 0, player) from a reset,
// appending the PCM handed out. Returns the number of frames decoded with 0.
int DecodeAll(const std::vector<uint8_t>& data, int player, std::vector<int16_t>* pcm);

}  // namespace mpegdec_test

namespace mpegdec_test {

// A Layer II frame with random but valid content: allocation codes, selection
// information, scalefactor indices (from minScalefactor to 62) and sample codes
// within each class's range. Allocations are dropped from the top subbands
// until the frame's bits fit. bitrateIndex must give a listed per-channel
// bitrate; padding is 0. protection 0 adds a (meaningless) CRC word.
struct RandomFrameSpec {
  int id;
  int samplingFrequency;
  int bitrateIndex;
  int mode;
  int modeExtension;
  int protectionBit;
  int minScalefactor;
};
std::vector<uint8_t> MakeRandomLayer2Frame(const RandomFrameSpec& spec, uint32_t seed);

}  // namespace mpegdec_test
