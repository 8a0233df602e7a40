// The normalisation gain, from a table of measurements.
#include "audio/gain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::nan("");

TEST(AudioGain, ChoosesTheGain) {
  struct Case {
    const char* name;
    double measured;  // LUFS
    double peak;      // dBTP
    double target;    // LUFS
    double ceiling;   // dBTP
    double gain;      // dB
    GainLimit limit;
  };
  // The gain is target minus measured unless the peak plus that gain passes the ceiling. For
  // "another target", -16 - -20 = 4 and -4 + 4 = 0 > -2, so the gain is 2; for "lands exactly", -8
  // + 7 = -1 is not over, so it stays kTarget.
  const Case cases[] = {
      {"quiet, room to spare", -30, -10, -23, -1, 7, GainLimit::kTarget},
      {"loud: turned down", -18, -0.5, -23, -1, -5, GainLimit::kTarget},
      {"at the target already", -23, -6, -23, -1, 0, GainLimit::kTarget},
      {"peak lands on the ceiling exactly", -30, -8, -23, -1, 7, GainLimit::kTarget},
      {"ceiling lowers the gain", -30, -3, -23, -1, 2, GainLimit::kCeiling},
      {"ceiling turns it down below the target", -23, 0.5, -23, -1, -1.5, GainLimit::kCeiling},
      {"loud and peaking over", -14, 1.0, -23, -1, -9, GainLimit::kTarget},
      {"another target and ceiling", -20, -4, -16, -2, 2, GainLimit::kCeiling},
      {"silent: no peak bounds nothing", -40, -kInf, -23, -1, 17, GainLimit::kTarget},
      {"silence", -kInf, -kInf, -23, -1, 0, GainLimit::kNoAudio},
      {"too short to measure", -kInf, -20, -23, -1, 0, GainLimit::kNoAudio},
      {"level not a number", kNan, -3, -23, -1, 0, GainLimit::kNoAudio},
      {"peak not a number", -30, kNan, -23, -1, 0, GainLimit::kNoAudio},
      {"peak infinite", -30, kInf, -23, -1, 0, GainLimit::kNoAudio},
      {"target not a number", -30, -10, kNan, -1, 0, GainLimit::kNoAudio},
      {"ceiling infinite", -30, -10, -23, kInf, 0, GainLimit::kNoAudio},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GainChoice choice = ChooseNormalisationGain(c.measured, c.peak, c.target, c.ceiling);
    // The tolerance absorbs the rounding of sums such as -1 - 0.5 = -1.5.
    EXPECT_NEAR(choice.gainDb, c.gain, 1e-9);
    EXPECT_EQ(choice.limit, c.limit);
    // Whenever a gain is chosen and the peak is finite, the peak plus the gain stays at or under
    // the ceiling.
    if (choice.limit != GainLimit::kNoAudio && std::isfinite(c.peak)) {
      EXPECT_LE(c.peak + choice.gainDb, c.ceiling + 1e-9);
    }
  }
}

TEST(AudioGain, FactorOfADecibelGain) {
  EXPECT_DOUBLE_EQ(GainFactor(0), 1.0);
  EXPECT_DOUBLE_EQ(GainFactor(20), 10.0);
  EXPECT_DOUBLE_EQ(GainFactor(-40), 0.01);
  // -6.0206 dB is close to half, so only a 1e-5 match is asked.
  EXPECT_NEAR(GainFactor(-6.0206), 0.5, 1e-5);
}

}  // namespace
