// Our Layer II encoder library: the five entry points of encoder_interface.h
// over the twolame engine. A configuration record picks MPEG-1 (32, 44.1,
// 48 kHz) or MPEG-2 (16, 22.05, 24 kHz), the mode and the bitrate; combinations
// Layer II does not define are refused. Each chunk is encoded exactly as handed
// over; the last partial frame comes out at beDeinitStream.
//
// Open streams live in a small table: one mutex guards the table (which slot
// holds which engine), and each stream has a mutex of its own that a call
// holds while it encodes, so any thread may call and streams on several
// threads encode at once. Locks are taken table first, then stream.
#include <cstring>
#include <mutex>

#include <twolame.h>

#include "vendle2/config_record.h"
#include "vendle2/encoder_interface.h"

namespace {

constexpr int kMaxStreams = 16;
constexpr int kSamplesPerFrame = 1152;
// Room one call may fill: one frame of at most 1729 bytes (384 kbit/s at
// 32 kHz, padded), with a wide margin.
constexpr uint32_t kMinOutputBytes = 8192;

struct Stream {
  std::mutex busy;  // held while the engine works
  twolame_options* engine = nullptr;
  int channels = 0;
  bool finished = false;
};

std::mutex g_mutex;
Stream g_streams[kMaxStreams];

Stream* FindStream(uint32_t handle) {
  if (handle == 0 || handle > kMaxStreams) return nullptr;
  Stream* stream = &g_streams[handle - 1];
  return stream->engine != nullptr ? stream : nullptr;
}

uint32_t ConfigureEngine(twolame_options* engine, const VendleSettings& s) {
  TWOLAME_MPEG_mode mode = s.mode == 3 ? TWOLAME_MONO : s.mode == 1 ? TWOLAME_JOINT_STEREO : TWOLAME_STEREO;
  int failed = 0;
  failed |= twolame_set_verbosity(engine, 0);
  failed |= twolame_set_num_channels(engine, s.channels);
  failed |= twolame_set_in_samplerate(engine, s.frequency);
  failed |= twolame_set_out_samplerate(engine, s.frequency);
  failed |= twolame_set_version(engine, s.mpeg1 ? TWOLAME_MPEG1 : TWOLAME_MPEG2);
  failed |= twolame_set_mode(engine, mode);
  failed |= twolame_set_bitrate(engine, s.bitrate);
  failed |= twolame_set_padding(engine, s.padding ? TWOLAME_PAD_ALL : TWOLAME_PAD_NO);
  failed |= twolame_set_extension(engine, s.privateFlag);
  failed |= twolame_set_error_protection(engine, s.crc);
  failed |= twolame_set_copyright(engine, s.copyright);
  failed |= twolame_set_original(engine, s.original);
  if (failed != 0 || twolame_init_params(engine) != 0) return VENDLE_ENGINE_FAILED;
  return VENDLE_OK;
}

}  // namespace

extern "C" {

uint32_t beInitStream(const uint8_t* config, uint32_t* samplesPerChunk, uint32_t* minOutputBytes,
                      uint32_t* stream) {
  if (config == nullptr || samplesPerChunk == nullptr || minOutputBytes == nullptr || stream == nullptr) {
    return VENDLE_BAD_ARGUMENT;
  }
  VendleSettings settings;
  uint32_t result = VendleReadConfig(config, &settings);
  if (result != VENDLE_OK) return result;

  std::lock_guard<std::mutex> lock(g_mutex);
  int slot = 0;
  while (slot < kMaxStreams && g_streams[slot].engine != nullptr) ++slot;
  if (slot == kMaxStreams) return VENDLE_NO_STREAM_SLOT;
  twolame_options* engine = twolame_init();
  if (engine == nullptr) return VENDLE_NO_MEMORY;
  result = ConfigureEngine(engine, settings);
  if (result != VENDLE_OK) {
    twolame_close(&engine);
    return result;
  }
  std::lock_guard<std::mutex> busy(g_streams[slot].busy);
  g_streams[slot].engine = engine;
  g_streams[slot].channels = settings.channels;
  g_streams[slot].finished = false;
  *samplesPerChunk = static_cast<uint32_t>(settings.channels * kSamplesPerFrame);
  *minOutputBytes = kMinOutputBytes;
  *stream = static_cast<uint32_t>(slot + 1);
  return VENDLE_OK;
}

uint32_t beEncodeChunk(uint32_t handle, uint32_t sampleCount, const int16_t* samples, uint8_t* output,
                       uint32_t* produced) {
  if (produced == nullptr) return VENDLE_BAD_ARGUMENT;
  *produced = 0;
  std::unique_lock<std::mutex> table(g_mutex);
  Stream* stream = FindStream(handle);
  if (stream == nullptr) return VENDLE_BAD_STREAM;
  std::lock_guard<std::mutex> busy(stream->busy);
  table.unlock();
  if (stream->finished) return VENDLE_BAD_STREAM;
  uint32_t channels = static_cast<uint32_t>(stream->channels);
  if (sampleCount == 0) return VENDLE_OK;
  if (samples == nullptr || output == nullptr || sampleCount % channels != 0 ||
      sampleCount > channels * kSamplesPerFrame) {
    return VENDLE_BAD_ARGUMENT;
  }
  int bytes = twolame_encode_buffer_interleaved(stream->engine, samples, static_cast<int>(sampleCount / channels),
                                                output, static_cast<int>(kMinOutputBytes));
  if (bytes < 0) return VENDLE_ENGINE_FAILED;
  *produced = static_cast<uint32_t>(bytes);
  return VENDLE_OK;
}

uint32_t beDeinitStream(uint32_t handle, uint8_t* output, uint32_t* produced) {
  if (produced == nullptr) return VENDLE_BAD_ARGUMENT;
  *produced = 0;
  std::unique_lock<std::mutex> table(g_mutex);
  Stream* stream = FindStream(handle);
  if (stream == nullptr) return VENDLE_BAD_STREAM;
  std::lock_guard<std::mutex> busy(stream->busy);
  table.unlock();
  if (stream->finished) return VENDLE_BAD_STREAM;
  if (output == nullptr) return VENDLE_BAD_ARGUMENT;
  stream->finished = true;
  int bytes = twolame_encode_flush(stream->engine, output, static_cast<int>(kMinOutputBytes));
  if (bytes < 0) return VENDLE_ENGINE_FAILED;
  *produced = static_cast<uint32_t>(bytes);
  return VENDLE_OK;
}

uint32_t beCloseStream(uint32_t handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Stream* stream = FindStream(handle);
  if (stream == nullptr) return VENDLE_BAD_STREAM;
  std::lock_guard<std::mutex> busy(stream->busy);
  twolame_close(&stream->engine);
  stream->engine = nullptr;
  stream->channels = 0;
  stream->finished = false;
  return VENDLE_OK;
}

void beVersion(uint8_t* record) {
  if (record == nullptr) return;
  std::memset(record, 0, VENDLE_VERSION_SIZE);
  VendleFillVersion(record, get_twolame_version());
}

}  // extern "C"
