/*
 * Runs the WAVE-to-MPEG conversion and the plain encoder functions against the encoder library
 * found under the build folder (ORVO_TEST_BUILD_DIR plus "/bin"). It checks return codes, the
 * single log line each conversion leaves in the capturing sink, and the frame structure of the
 * output. Output is checked by walking Layer II frame headers, and also against ffprobe's stream
 * report where ffprobe is installed. The failure cases check that nothing is left at the output
 * path.
 */
#include "layerforge/encoder_binding.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/log_list.h"
#include "layerforge/test_bytes.h"
#include "layerforge/test_log.h"
#include "layerforge/wave_test_bytes.h"
#include "platform/file.h"
#include "platform/home.h"

namespace {

// One sink serves all tests: SetUp attaches it again each time, and Take empties it, returning the
// lines logged since the previous Take.
CaptureSink g_sink;

// Empty when the variable is unset, which turns the library folder into "/bin" at the filesystem
// root.
std::string BuildDir() {
  const char* dir = std::getenv("ORVO_TEST_BUILD_DIR");
  return dir != nullptr ? dir : "";
}

// Tests compare only the end of each log line, leaving whatever the log puts in front of the
// message out of the match.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class EncoderBinding : public ::testing::Test {
 protected:
  // Order matters here: the sink is attached before anything can log, and the final Take drops
  // lines from setup so each test counts only its own.
  void SetUp() override {
    SetHomeFolder(::testing::TempDir().c_str());
    LogInit(&g_sink);
    SetEncoderLibraryFolder((BuildDir() + "/bin").c_str());
    g_sink.Take();
  }
  // Clears the library folder set in SetUp or by a failure case, so it does not carry over into
  // the next test.
  void TearDown() override { SetEncoderLibraryFolder(nullptr); }

  // A sine WAVE of the given length; mono files carry one tone, stereo two.
  static std::string MakeWave(int channels, uint32_t frequency, size_t frames) {
    // Channel c advances by 0.03 + 0.02c radians per frame, so stereo channels differ and a
    // stereo-to-mono fold is not a plain copy. An amplitude of 9000 stays inside the 16-bit range,
    // and every call rewrites the same in.wav.
    std::vector<int16_t> samples;
    for (size_t i = 0; i < frames; ++i) {
      for (int c = 0; c < channels; ++c) {
        samples.push_back(static_cast<int16_t>(9000 * std::sin(i * (0.03 + 0.02 * c))));
      }
    }
    std::string path = TempPath("in.wav");
    WriteBytes(path, SimpleWave(1, channels, frequency, 16, SampleBytes(samples)));
    return path;
  }

  // The layer is always 2 and joint stereo defaults to off; the other StreamInfo fields keep their
  // defaults.
  static StreamInfo Request(int frequency, int channels, int bitrate, int joint = 0) {
    StreamInfo r;
    r.frequency = frequency;
    r.channels = channels;
    r.bitrate = bitrate;
    r.jointStereo = joint;
    r.layer = 2;
    return r;
  }
};

// Splits an MPEG file into frames by their headers; every frame must start
// with a sync and be frameSize or frameSize + 1 bytes as its padding bit says.
std::vector<int> FrameLengths(const Bytes& mpeg, int frameSize) {
  std::vector<int> lengths;
  size_t pos = 0;
  // A frame needs its 4 header bytes; padding is bit 0x02 of the third byte. A missing sync stops
  // the walk, so a wrong length cannot run on through the rest of the file.
  while (pos + 4 <= mpeg.size()) {
    EXPECT_EQ(mpeg[pos], 0xFF) << "frame " << lengths.size();
    if (mpeg[pos] != 0xFF) break;
    int length = frameSize + ((mpeg[pos + 2] & 0x02) ? 1 : 0);
    lengths.push_back(length);
    pos += static_cast<size_t>(length);
  }
  // A tail shorter than 4 bytes or a last frame overrunning the end both leave pos unequal to the
  // size.
  EXPECT_EQ(pos, mpeg.size()) << "the file ends with a whole frame";
  return lengths;
}

// ffprobe's view of the first audio stream, as key=value pairs.
std::map<std::string, std::string> Ffprobe(const std::string& path) {
  std::map<std::string, std::string> values;
  // The path goes in single quotes for the shell. -count_frames makes ffprobe decode the stream,
  // so nb_read_frames is a counted value.
  std::string command = "ffprobe -v error -count_frames -select_streams a:0 -show_entries "
                        "stream=codec_name,sample_rate,channels,nb_read_frames,duration "
                        "-of default=noprint_wrappers=1 '" + path + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  // Without a pipe the map stays empty, so the later comparisons fail rather than read anything.
  if (pipe == nullptr) return values;
  char line[256];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    size_t eq = text.find('=');
    // Splits at the first '=', so a value that itself contains '=' stays whole.
    if (eq != std::string::npos) values[text.substr(0, eq)] = text.substr(eq + 1);
  }
  pclose(pipe);
  return values;
}

// Replaces only the first occurrence of mark, which is enough for {in} and {out}, each of which
// appears once per line.
std::string Replace(std::string text, const std::string& mark, const std::string& by) {
  size_t at = text.find(mark);
  if (at != std::string::npos) text.replace(at, mark.size(), by);
  return text;
}

// Used to skip the ffprobe checks on machines without it; the frame walk still runs there.
bool HaveFfprobe() { return std::system("ffprobe -version >/dev/null 2>&1") == 0; }

TEST_F(EncoderBinding, EncodesAWaveIntoWholeLayerIIFrames) {
  struct Case {
    const char* name;
    int fileChannels;
    uint32_t frequency;
    StreamInfo request;
    // The unpadded Layer II frame length is 144 × bitrate / frequency rounded down. So 144 ×
    // 128000 / 44100 = 417.96 gives 417, 192 kbps at 44.1 kHz gives 626, 96 kbps at 48 kHz gives
    // exactly 288, 256 kbps at 32 kHz gives exactly 1152, and 64 kbps at 22.05 kHz gives 417
    // again.
    int frameSize;
  } cases[] = {
      {"stereo 44.1 kHz at 128", 2, 44100, Request(44100, 2, 128), 417},
      {"mono file as stereo", 1, 44100, Request(44100, 2, 192), 626},
      {"stereo file as mono at 48 kHz", 2, 48000, Request(48000, 1, 96), 288},
      {"joint stereo 32 kHz", 2, 32000, Request(32000, 2, 256, 1), 1152},
      {"MPEG-2 22.05 kHz", 2, 22050, Request(22050, 2, 64), 417},
  };
  // Two seconds of audio per case; the input and output paths are reused from case to case.
  size_t seconds = 2;
  for (const Case& c : cases) {
    std::string in = MakeWave(c.fileChannels, c.frequency, seconds * c.frequency);
    std::string out = TempPath("out.mp2");
    ASSERT_EQ(EncodeWaveToMpeg(in.c_str(), out.c_str(), &c.request, nullptr, nullptr), 0) << c.name;
    std::vector<std::string> lines = g_sink.Take();
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_TRUE(EndsWith(lines[0], in + " --> " + out + " MPEG software encoded Ok")) << lines[0];

    std::vector<int> lengths = FrameLengths(ReadBytes(out), c.frameSize);
    // Rounds up, because the last partial frame is filled with silence. At 44100 Hz, 88200 frames
    // give (88200 + 1151) / 1152 = 77 MPEG frames.
    size_t expectedFrames = (seconds * c.frequency + 1151) / 1152;
    EXPECT_EQ(lengths.size(), expectedFrames) << c.name;
    // Where the exact length is fractional (44.1 and 22.05 kHz), some frames carry the padding
    // byte and others do not, so both lengths must appear. At 48 and 32 kHz the division is exact
    // and no frame is padded.
    if (c.frequency == 44100 || c.frequency == 22050) {
      EXPECT_NE(std::count(lengths.begin(), lengths.end(), c.frameSize + 1), 0) << c.name << ": padded frames";
      EXPECT_NE(std::count(lengths.begin(), lengths.end(), c.frameSize), 0) << c.name << ": unpadded frames";
    } else {
      EXPECT_EQ(std::count(lengths.begin(), lengths.end(), c.frameSize), static_cast<long>(lengths.size()))
          << c.name << ": no padding";
    }
    if (!HaveFfprobe()) continue;
    std::map<std::string, std::string> probe = Ffprobe(out);
    EXPECT_EQ(probe["codec_name"], "mp2") << c.name;
    EXPECT_EQ(probe["sample_rate"], std::to_string(c.frequency)) << c.name;
    EXPECT_EQ(probe["channels"], std::to_string(c.request.channels)) << c.name;
    EXPECT_EQ(probe["nb_read_frames"], std::to_string(expectedFrames)) << c.name;
    double duration = std::atof(probe["duration"].c_str());
    // The duration includes the silence that fills the last frame, hence whole frames × 1152 /
    // frequency, within 10 ms.
    EXPECT_NEAR(duration, expectedFrames * 1152.0 / c.frequency, 0.01) << c.name;
  }
}

// WAVE files as stations have them convert whole; a file shorter than its
// header says converts what it holds and answers kEncodedIncomplete.
TEST_F(EncoderBinding, StationWavesConvertWhole) {
  // The sine runs over the interleaved sample index, so the channels take alternate points of one
  // wave.
  auto tone = [](int channels, size_t frames) {
    std::vector<int16_t> samples;
    for (size_t i = 0; i < frames * static_cast<size_t>(channels); ++i) {
      samples.push_back(static_cast<int16_t>(8000 * std::sin(static_cast<double>(i) * 0.05)));
    }
    return SampleBytes(samples);
  };
  // Every case requests 44.1 kHz at 128 kbps; all but the extensible mono case share this
  // one-second stereo data chunk.
  const size_t second = 44100;
  Bytes stereo = tone(2, second);
  Bytes fmt = PaddedChunk("fmt ", FormatPayload(1, 2, 44100, 16));
  Bytes data = PaddedChunk("data", stereo);
  Bytes unpatched = Riff(JoinBytes({fmt, PaddedChunk("data", tone(2, 2 * second))}));
  // Zeroes bytes 40 to 43, which the case name treats as the data size. Two seconds of samples
  // still follow, and all of them are expected to be read.
  for (size_t i = 40; i < 44; ++i) unpatched[i] = 0;
  Bytes cut = Riff(JoinBytes({fmt, data}));
  // The header still names the full second, but only 22050 frames remain, so the output holds
  // (22050 + 1151) / 1152 = 20 frames and the answer is kEncodedIncomplete.
  cut.resize(cut.size() - stereo.size() / 2);  // half a second is missing
  struct Case {
    const char* name;
    Bytes bytes;
    int channels;
    size_t frames;  // sample frames read
    int result;
  } cases[] = {
      {"bext before the format", Riff(JoinBytes({BextChunk(), fmt, data})), 2, second, 0},
      {"JUNK before the format", Riff(JoinBytes({PaddedChunk("JUNK", Bytes(92, 0)), fmt, data})), 2, second, 0},
      {"odd LIST before the data", Riff(JoinBytes({fmt, PaddedChunk("LIST", Bytes(25, 'l')), data})), 2, second, 0},
      {"extensible stereo", Riff(JoinBytes({PaddedChunk("fmt ", ExtensiblePayload(1, 2, 44100, 16, 16)), data})), 2,
       second, 0},
      {"extensible mono",
       Riff(JoinBytes({PaddedChunk("fmt ", ExtensiblePayload(1, 1, 44100, 16, 16)), PaddedChunk("data", tone(1, second))})),
       1, second, 0},
      {"the format beyond 3000 bytes", Riff(JoinBytes({PaddedChunk("JUNK", Bytes(4000, 0)), fmt, data})), 2, second,
       0},
      {"data size 0 with 2 s behind it", unpatched, 2, 2 * second, 0},
      {"data size past the end of the file", cut, 2, second / 2, kEncodedIncomplete},
  };
  for (const Case& c : cases) {
    std::string in = TempPath("station.wav");
    WriteBytes(in, c.bytes);
    std::string out = TempPath("station.mp2");
    StreamInfo request = Request(44100, c.channels, 128);
    EXPECT_EQ(EncodeWaveToMpeg(in.c_str(), out.c_str(), &request, nullptr, nullptr), c.result) << c.name;
    std::vector<std::string> lines = g_sink.Take();
    ASSERT_EQ(lines.size(), 1u) << c.name;
    if (c.result == 0) {
      EXPECT_TRUE(EndsWith(lines[0], "MPEG software encoded Ok")) << lines[0];
    } else {
      EXPECT_NE(lines[0].find("INCOMPLETE " + in + " --> " + out), std::string::npos) << lines[0];
    }
    // Every case asks for 128 kbps at 44.1 kHz, so the unpadded frame is 417 bytes for mono and
    // stereo alike.
    std::vector<int> lengths = FrameLengths(ReadBytes(out), 417);
    EXPECT_EQ(lengths.size(), (c.frames + 1151) / 1152) << c.name;
  }
}

TEST_F(EncoderBinding, EmptyDataGivesAnEmptyStreamAndSuccess) {
  // With zero frames the read loop never runs and only the encoder's closing bytes are written,
  // yet the output file must exist and the log line must still read Ok.
  std::string in = MakeWave(2, 44100, 0);
  std::string out = TempPath("out.mp2");
  StreamInfo request = Request(44100, 2, 128);
  EXPECT_EQ(EncodeWaveToMpeg(in.c_str(), out.c_str(), &request, nullptr, nullptr), 0);
  std::vector<std::string> lines = g_sink.Take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(EndsWith(lines[0], "MPEG software encoded Ok")) << lines[0];
  EXPECT_TRUE(PathExists(out.c_str()));
}

struct FailCase {
  const char* name;
  const char* libraryFolder;  // under the build folder; nullptr: the real library
  StreamInfo request;
  int fileFrequency;          // 0: no input file
  std::vector<std::string> lineEnds;
  // False in every case, because each failure returns before the output is opened. This holds for
  // the refused configuration too, since the stream is opened before the file.
  bool outputExists;
};

TEST_F(EncoderBinding, FailuresLogTheirLinesAndKeepTheInput) {
  StreamInfo layer1 = Request(44100, 2, 128);
  layer1.layer = 1;
  // 30464 is 96000 truncated to 16 bits (96000 − 65536). The expected line prints the file's own
  // frequency, 96000, next to the requested one.
  const FailCase cases[] = {
      {"refused configuration", nullptr, Request(22050, 2, 192), 22050,
       {"ERROR Encoder refused 22050 Hz, 192 kbps, stereo: {in} --> {out}"}, false},
      {"sampling frequency differs", nullptr, Request(44100, 2, 128), 48000,
       {"ERROR Sampling frequency conversion not supported {in} (48000) --> {out} (44100)"}, false},
      {"96 kHz file, probe's 16-bit frequency", nullptr, Request(30464, 2, 128), 96000,
       {"ERROR Sampling frequency conversion not supported {in} (96000) --> {out} (30464)"}, false},
      {"input missing", nullptr, Request(44100, 2, 128), 0, {"ERROR {in}: File not found"}, false},
      {"layer I", nullptr, layer1, 44100, {"ERROR Parameters wrong: cannot encode MPEG layer 1"}, false},
      {"missing library", "/no-such-folder", Request(44100, 2, 128), 44100,
       {"ERROR VENDLE2.DLL not found or wrong"}, false},
      {"missing entry point", "/test-libs/missing_entry", Request(44100, 2, 128), 44100,
       {"ERROR VENDLE2.DLL not found or wrong"}, false},
  };
  for (const FailCase& c : cases) {
    // Points the library search at another folder for this one case; the loop's last line restores
    // "/bin" for the next case.
    if (c.libraryFolder != nullptr) SetEncoderLibraryFolder((BuildDir() + c.libraryFolder).c_str());
    // 5000 frames are enough to get past opening. A zero frequency leaves the input path
    // unwritten, so the file is missing.
    std::string in = c.fileFrequency != 0 ? MakeWave(2, static_cast<uint32_t>(c.fileFrequency), 5000)
                                          : TempPath("missing.wav");
    std::string out = TempPath("out.mp2");
    EXPECT_EQ(EncodeWaveToMpeg(in.c_str(), out.c_str(), &c.request, nullptr, nullptr), -1) << c.name;
    std::vector<std::string> lines = g_sink.Take();
    ASSERT_EQ(lines.size(), c.lineEnds.size()) << c.name;
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string want = Replace(Replace(c.lineEnds[i], "{in}", in), "{out}", out);
      EXPECT_TRUE(EndsWith(lines[i], want)) << c.name << ": " << lines[i] << "\nwanted: " << want;
    }
    EXPECT_EQ(PathExists(out.c_str()), c.outputExists) << c.name;
    SetEncoderLibraryFolder((BuildDir() + "/bin").c_str());
  }
}

TEST_F(EncoderBinding, ProgressReportsAndAbort) {
  // The percentage is data bytes read over the file size / 100, with integer division, so the last
  // report reaches 100. With a 44-byte header, for example, 529200 / (529244 / 100) = 529200 /
  // 5292 = 100.
  std::string in = MakeWave(2, 44100, 44100 * 3);
  std::string out = TempPath("out.mp2");
  StreamInfo request = Request(44100, 2, 128);
  struct Progress {
    std::vector<std::string> texts;
    bool abort = false;
  } progress;
  // Records each text and answers 1 once abort is set, which the conversion takes as a request to
  // stop.
  auto callback = [](void* user, const char* text) {
    auto* p = static_cast<Progress*>(user);
    p->texts.emplace_back(text);
    return p->abort ? 1 : 0;
  };
  ASSERT_EQ(EncodeWaveToMpeg(in.c_str(), out.c_str(), &request, callback, &progress), 0);
  ASSERT_FALSE(progress.texts.empty());
  EXPECT_EQ(progress.texts.back(), "Encoding MPEG 100 % " + in + " --> " + out);
  g_sink.Take();

  progress.texts.clear();
  progress.abort = true;
  // The callback answers 1 on the first report, so exactly one text is seen, the ABORT line is the
  // only log line, and the plain function answers -1.
  EXPECT_EQ(EncodeWaveToMpeg(in.c_str(), out.c_str(), &request, callback, &progress), -1);
  EXPECT_EQ(progress.texts.size(), 1u);
  std::vector<std::string> lines = g_sink.Take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(EndsWith(lines[0], "ABORT " + in + " --> " + out)) << lines[0];
}

TEST_F(EncoderBinding, OperationsWithoutLibraryOrStream) {
  // FinishEncoderStream needs room for kEncoderFinishRoom bytes; 2304 samples make one stereo
  // frame of 1152.
  uint8_t out[kEncoderFinishRoom];
  int16_t samples[2304] = {};
  // Starts from no library, whatever earlier tests loaded, so each call gives its no-library
  // answer.
  UnloadEncoder();
  EXPECT_EQ(OpenEncoderStream(44100, 2, 0, 128, 1), -1);
  EXPECT_EQ(EncodeFrame(samples, out), 0);
  EXPECT_EQ(FinishEncoderStream(out), -1);
  EXPECT_EQ(AbandonEncoderStream(), -1);
  ASSERT_EQ(LoadEncoder(2), 2);
  // With a library loaded but no stream open, Finish answers 0 and EncodeFrame also answers 0.
  EXPECT_EQ(FinishEncoderStream(out), 0);
  EXPECT_EQ(EncodeFrame(samples, out), 0);
  ASSERT_EQ(OpenEncoderStream(48000, 1, 0, 64, 1), 0);
  // 144 × 64000 / 48000 = 192, so a whole unpadded frame comes back on the first call at this
  // setting.
  EXPECT_EQ(EncodeFrame(samples, out), 192);
  ASSERT_EQ(OpenEncoderStream(48000, 2, 0, 128, 1), 0);  // abandons the open stream
  EXPECT_EQ(AbandonEncoderStream(), 0);
  EXPECT_EQ(UnloadEncoder(), 0);
}

}  // namespace
