// Test helpers; see test_streams.h.
#include "mpegdec/test_streams.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "mpegdec/mpeg_decoder.h"

namespace mpegdec_test {

// Both tools are looked up through the shell's "command -v", so they must be on PATH; ffmpeg is
// not checked when twolame is missing.
bool ToolsAvailable() {
  return RunCommand("command -v twolame") && RunCommand("command -v ffmpeg");
}

std::string ScratchDir() {
  // The test process's own folder: test cases run in parallel processes.
  std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "mpegdec-streams";
  // create_directories does nothing when the folder already exists and throws
  // std::filesystem::filesystem_error when it cannot be made.
  std::filesystem::create_directories(dir);
  return dir.string();
}

// Both standard output and standard error go to /dev/null, so the command runs under a POSIX
// shell; any nonzero status from std::system (nonzero exit, a signal, no shell) gives false.
bool RunCommand(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// An empty vector comes back both when the file cannot be opened and when it is empty; a read
// error ends the loop and keeps the bytes read so far.
std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  std::fclose(f);
  return bytes;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  // The write count is checked before closing, and fclose is still called on a short write; its
  // result counts too, because buffered data is only flushed there.
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

namespace {
// Writes the low `bytes` bytes of value, least significant first; for example PutLe(0x50, 2)
// appends 0x50 0x00.
void PutLe(std::vector<uint8_t>* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}
// Copies exactly four characters, without the terminating zero, so tag must have at least four.
void PutTag(std::vector<uint8_t>* out, const char* tag) { out->insert(out->end(), tag, tag + 4); }
}  // namespace

bool WriteMpegWave(const std::string& path, const std::vector<uint8_t>& frames, int frequency,
                   int channels) {
  std::vector<uint8_t> w;
  PutTag(&w, "RIFF");
  // RIFF size counts everything after this field: "WAVE" (4), the fmt chunk header (8), its
  // 18-byte body, the data chunk header (8) and the frames; 1000 bytes of frames give 1038.
  PutLe(&w, static_cast<uint32_t>(4 + 8 + 18 + 8 + frames.size()), 4);
  PutTag(&w, "WAVE");
  PutTag(&w, "fmt ");
  // The 18-byte fmt body follows the WAVEFORMATEX order: format tag 2, channels 2, sample rate 4,
  // byte rate 4, block align 2, bits per sample 2, extension size 2.
  PutLe(&w, 18, 4);
  PutLe(&w, 0x50, 2);
  PutLe(&w, static_cast<uint32_t>(channels), 2);
  PutLe(&w, static_cast<uint32_t>(frequency), 4);
  PutLe(&w, 0, 4);  // byte rate, unknown
  // Block align is 1 and bits per sample is 0.
  PutLe(&w, 1, 2);
  PutLe(&w, 0, 2);
  PutLe(&w, 0, 2);  // extension size
  PutTag(&w, "data");
  PutLe(&w, static_cast<uint32_t>(frames.size()), 4);
  w.insert(w.end(), frames.begin(), frames.end());
  return WriteFileBytes(path, w);
}

// Appends the low n bits of value, most significant first, and adds a fresh zero byte whenever bit
// reaches a byte boundary; Put(0b101, 3) on an empty writer leaves bytes {0xA0} and bit 3. With n
// = 0 nothing is written.
void BitWriter::Put(uint32_t value, int n) {
  for (int i = n - 1; i >= 0; --i) {
    if (bit % 8 == 0) bytes.push_back(0);
    if ((value >> i) & 1) bytes.back() |= static_cast<uint8_t>(0x80 >> (bit % 8));
    ++bit;
  }
}

void BitWriter::PadTo(size_t size) {
  while (bytes.size() < size) bytes.push_back(0);
  // Never shortens bytes; bit moves to the end of the last byte even when no padding was needed,
  // so the next Put starts a new byte.
  bit = static_cast<int>(bytes.size()) * 8;
}

// Calls MpegDecoderResetPlayer and MpegDecoderResetSource for source 0 first, then walks the
// buffer frame by frame using MpegFrameLength.
int DecodeAll(const std::vector<uint8_t>& data, int player, std::vector<int16_t>* pcm) {
  MpegDecoderResetPlayer(player);
  MpegDecoderResetSource(0, player);
  int16_t block[kMpegMaxPcmSamples];
  int frames = 0;
  size_t pos = 0;
  // Four bytes are needed to read a header; a shorter tail is ignored.
  while (pos + 4 <= data.size()) {
    int length = MpegFrameLength(&data[pos]);
    // Stops at the first header that gives no length or a frame that runs past the buffer's end.
    if (length == 0 || pos + static_cast<size_t>(length) > data.size()) break;
    int samples = 0;
    if (MpegDecodeFrame(&data[pos], static_cast<size_t>(length), block, 0, player, 0, &samples) == 0) {
      ++frames;
    }
    // Samples are appended whatever the decode returned; samples starts at 0 for each frame, so a
    // call that leaves it untouched appends nothing.
    pcm->insert(pcm->end(), block, block + samples);
    pos += static_cast<size_t>(length);
  }
  return frames;
}

}  // namespace mpegdec_test

#include <random>

#include "mpegdec/decoder_state.h"
#include "mpegdec/layer2_tables.h"

namespace mpegdec_test {

std::vector<uint8_t> MakeRandomLayer2Frame(const RandomFrameSpec& spec, uint32_t seed) {
  using namespace mpegdec;
  // The same seed and spec always give the same frame.
  std::mt19937 random(seed);
  FrameHeader h{};
  h.id = spec.id;
  h.layer = 2;
  h.protectionBit = spec.protectionBit;
  h.bitrateIndex = spec.bitrateIndex;
  h.samplingFrequency = spec.samplingFrequency;
  h.mode = spec.mode;
  h.modeExtension = spec.modeExtension;
  const int channels = spec.mode == 3 ? 1 : 2;
  const int bytes = FrameBytes(h);
  // For two channels the total bitrate is split in half, so 192 kbps stereo selects the table for
  // 96 kbps per channel; without a matching table the result is empty.
  int perChannel = channels == 1 ? BitrateKbps(h) : BitrateKbps(h) / 2;
  const AllocationTable* table = SelectAllocationTable(spec.id, spec.samplingFrequency, perChannel);
  if (table == nullptr) return {};
  const int sblimit = table->sblimit;
  // In joint stereo (mode 1) the bound is 4 + 4 * modeExtension subbands, for example 12 for
  // extension 2, clamped to sblimit; in the other modes every subband is below the bound.
  int bound = spec.mode == 1 ? 4 + 4 * spec.modeExtension : sblimit;
  if (bound > sblimit) bound = sblimit;

  int alloc[2][32] = {}, scfsi[2][32] = {}, scf[2][32][3] = {};
  for (int sb = 0; sb < sblimit; ++sb) {
    int codes = 1 << table->rows[sb]->nbal;
    alloc[0][sb] = static_cast<int>(random() % codes);
    // At and above the bound the second channel repeats the first channel's code, and only channel
    // 0's code is written there.
    alloc[1][sb] = sb < bound ? static_cast<int>(random() % codes) : alloc[0][sb];
    for (int ch = 0; ch < 2; ++ch) {
      // Selection information and scalefactors are drawn for both channels even in mono, so each
      // subband consumes the same number of draws whatever the mode.
      scfsi[ch][sb] = static_cast<int>(random() % 4);
      for (int p = 0; p < 3; ++p) {
        // Gives values from minScalefactor to 62; with minScalefactor 10 that is 10 + (r % 53).
        // minScalefactor must be below 63 for the modulo to be valid.
        scf[ch][sb][p] = spec.minScalefactor + static_cast<int>(random() % (63 - spec.minScalefactor));
      }
    }
  }
  auto sampleBits = [&](int sb, int code) {
    const QuantClass& q = kQuantClassTable[table->rows[sb]->classes[code]];
    // Bits for the 12 granules of three samples: a grouped class packs three samples into one
    // codeword, others use three. Grouped with codeBits 5 gives 60; ungrouped with codeBits 4
    // gives 144.
    return q.levels == 0 ? 0 : 12 * (q.grouped ? q.codeBits : 3 * q.codeBits);
  };
  auto totalBits = [&]() {
    // 32 header bits, plus 16 for the CRC word when protectionBit is 0.
    int bits = 32 + (spec.protectionBit == 0 ? 16 : 0);
    for (int sb = 0; sb < sblimit; ++sb) {
      bits += table->rows[sb]->nbal * (sb < bound ? channels : 1);
      for (int ch = 0; ch < channels; ++ch) {
        if (alloc[ch][sb] == 0) continue;
        static constexpr int kScfCount[4] = {3, 2, 1, 2};
        // Two selection bits, plus six for each scalefactor sent: selection 0 sends 3, selections
        // 1 and 3 send 2, selection 2 sends 1.
        bits += 2 + 6 * kScfCount[scfsi[ch][sb]];
        if (sb < bound || ch == 0) bits += sampleBits(sb, alloc[ch][sb]);
      }
    }
    return bits;
  };
  // Recomputes the total after each subband is zeroed, working down from the highest, until the
  // bits fit in the frame length.
  for (int sb = sblimit - 1; sb >= 0 && totalBits() > bytes * 8; --sb) {
    alloc[0][sb] = 0;
    alloc[1][sb] = 0;
  }

  BitWriter w;
  w.Put(0xFFF, 12);
  w.Put(static_cast<uint32_t>(spec.id), 1);
  // Layer code 2 (binary 10) stands for Layer II.
  w.Put(2, 2);
  w.Put(static_cast<uint32_t>(spec.protectionBit), 1);
  w.Put(static_cast<uint32_t>(spec.bitrateIndex), 4);
  w.Put(static_cast<uint32_t>(spec.samplingFrequency), 2);
  // Padding bit and private bit, both 0.
  w.Put(0, 2);
  w.Put(static_cast<uint32_t>(spec.mode), 2);
  w.Put(static_cast<uint32_t>(spec.modeExtension), 2);
  w.Put(0, 4);
  if (spec.protectionBit == 0) w.Put(0xBEEF, 16);
  // Allocation codes: one per channel below the bound, one shared code above it.
  for (int sb = 0; sb < sblimit; ++sb) {
    int nbal = table->rows[sb]->nbal;
    for (int ch = 0; ch < (sb < bound ? channels : 1); ++ch) w.Put(static_cast<uint32_t>(alloc[ch][sb]), nbal);
  }
  for (int sb = 0; sb < sblimit; ++sb) {
    for (int ch = 0; ch < channels; ++ch) {
      // Selection information is sent only for channels whose allocation is nonzero.
      if (alloc[ch][sb] != 0) w.Put(static_cast<uint32_t>(scfsi[ch][sb]), 2);
    }
  }
  for (int sb = 0; sb < sblimit; ++sb) {
    for (int ch = 0; ch < channels; ++ch) {
      if (alloc[ch][sb] == 0) continue;
      const int* s = scf[ch][sb];
      // Selection 1 sends parts 0 and 2, selection 2 sends only part 0, and selection 3 sends
      // parts 0 and 1.
      switch (scfsi[ch][sb]) {
        case 0: w.Put(s[0], 6); w.Put(s[1], 6); w.Put(s[2], 6); break;
        case 1: w.Put(s[0], 6); w.Put(s[2], 6); break;
        case 2: w.Put(s[0], 6); break;
        default: w.Put(s[0], 6); w.Put(s[1], 6); break;
      }
    }
  }
  // Twelve granules; above the bound each subband's samples are written once, for channel 0 only.
  for (int gr = 0; gr < 12; ++gr) {
    for (int sb = 0; sb < sblimit; ++sb) {
      for (int ch = 0; ch < (sb < bound ? channels : 1); ++ch) {
        if (alloc[ch][sb] == 0) continue;
        const QuantClass& q = kQuantClassTable[table->rows[sb]->classes[alloc[ch][sb]]];
        if (q.grouped) {
          // A grouped codeword holds three samples, so its value is below levels cubed; 3 levels
          // give 27 values in 5 bits.
          uint32_t cubed = static_cast<uint32_t>(q.levels * q.levels * q.levels);
          w.Put(static_cast<uint32_t>(random() % cubed), q.codeBits);
        } else {
          for (int k = 0; k < 3; ++k) w.Put(static_cast<uint32_t>(random() % q.levels), q.codeBits);
        }
      }
    }
  }
  // Fills the rest of the frame with zero bytes up to FrameBytes.
  w.PadTo(static_cast<size_t>(bytes));
  return w.bytes;
}

}  // namespace mpegdec_test
