// The audio processing dialog: controls to AudioSettings and back.
#include "layerforge/audio_dialog.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/dialog_controls.h"
#include "layerforge/dialog_layout.h"

namespace {

// Most characters the user can type into either level box (target loudness and true peak ceiling).
constexpr int kLevelChars = 8;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The frequency a sampling frequency button stands for.
int SampleRateOfButton(int id) {
  // The first button means "same as the input". Later buttons index kOutputSampleRates shifted by
  // one, so kIdSampleRateFirst + 2 reads kOutputSampleRates[1].
  return id == kIdSampleRateFirst ? kSampleRateAsInput
                                  : kOutputSampleRates[id - kIdSampleRateFirst - 1];
}

}  // namespace

// Accepts blanks around one number with an optional leading plus or minus, digits and points. A
// comma counts as a decimal point. The range is inclusive. On failure *value is left untouched.
bool ParseLevel(const char* text, double low, double high, double* value) {
  char number[32];
  size_t n = 0;
  const char* p = text;
  while (IsBlank(*p)) ++p;
  bool plus = *p == '+';
  if (plus) ++p;  // from_chars takes a minus only
  for (; *p != '\0' && !IsBlank(*p); ++p) {
    // Caps the copied number at 31 characters. The buffer is never null-terminated because
    // from_chars takes an end pointer.
    if (n + 1 >= sizeof number) return false;
    // "-23,5" is copied as "-23.5".
    char c = *p == ',' ? '.' : *p;
    // Digits, one leading sign and points only: no exponents, "inf" or "nan".
    if (!(c >= '0' && c <= '9') && c != '.' && !(c == '-' && n == 0 && !plus)) return false;
    number[n++] = c;
  }
  while (IsBlank(*p)) ++p;
  if (*p != '\0' || n == 0) return false;
  double parsed = 0;
  // A second point fails here rather than in the loop: for "1.2.3", parsing stops before the
  // second point, so end != number + n.
  auto [end, error] = std::from_chars(number, number + n, parsed, std::chars_format::fixed);
  if (error != std::errc() || end != number + n || !std::isfinite(parsed)) return false;
  if (parsed < low || parsed > high) return false;
  *value = parsed == 0 ? 0.0 : parsed;  // no "-0"
  return true;
}

void FormatLevel(double value, char* text, size_t capacity) {
  // Rounds to tenths and drops a trailing ".0". -23.04 gives -230 and prints "-23". -0.06 gives -1
  // and prints "-0.1", since the sign comes from tenths rather than from whole.
  long tenths = std::lround(value * 10);
  long whole = std::labs(tenths) / 10, tenth = std::labs(tenths) % 10;
  const char* sign = tenths < 0 ? "-" : "";
  if (tenth == 0) {
    std::snprintf(text, capacity, "%s%ld", sign, whole);
  } else {
    std::snprintf(text, capacity, "%s%ld.%ld", sign, whole, tenth);
  }
}

// Takes only unsigned digits with optional blanks around them. Too many digits make from_chars
// report an error, so the call returns false.
bool ParseConversionsAtOnce(const char* text, int* value) {
  const char* p = text;
  while (IsBlank(*p)) ++p;
  const char* digits = p;
  while (*p >= '0' && *p <= '9') ++p;
  const char* end = p;
  while (IsBlank(*p)) ++p;
  if (*p != '\0' || end == digits) return false;
  int parsed = 0;
  auto [stop, error] = std::from_chars(digits, end, parsed);
  if (error != std::errc() || stop != end) return false;
  if (parsed < kMinConversionsAtOnce || parsed > kMaxConversionsAtOnce) return false;
  *value = parsed;
  return true;
}

// Starts from the stored settings, so fields without a control keep their values. Returns the id
// of the first bad text box in the order loudness, peak, conversions. *out is written only when
// all three parse, and then 0 is returned.
int ReadAudioControls(DialogControls* controls, AudioSettings* out) {
  AudioSettings values;
  GetAudioSettings(&values);
  char text[64];
  controls->GetText(kIdTargetLufs, text, sizeof text);
  if (!ParseLevel(text, kMinTargetLufs, kMaxTargetLufs, &values.TargetLufs)) return kIdTargetLufs;
  controls->GetText(kIdTruePeakCeiling, text, sizeof text);
  if (!ParseLevel(text, kMinTruePeakCeiling, kMaxTruePeakCeiling, &values.TruePeakCeiling)) {
    return kIdTruePeakCeiling;
  }
  controls->GetText(kIdConversionsAtOnce, text, sizeof text);
  if (!ParseConversionsAtOnce(text, &values.ConversionsAtOnce)) return kIdConversionsAtOnce;
  values.Normalize = controls->IsChecked(kIdNormalize);
  // If no rate button is checked the rate stays "as input"; if several are, the last checked one
  // wins.
  values.OutputSampleRate = kSampleRateAsInput;
  for (int id = kIdSampleRateFirst; id <= kIdSampleRateLast; ++id) {
    if (controls->IsChecked(id)) values.OutputSampleRate = SampleRateOfButton(id);
  }
  values.Profile = controls->IsChecked(kIdProfileBroadcast) ? EncoderProfile::kBroadcast
                                                             : EncoderProfile::kStandard;
  values.CopyrightBit = controls->IsChecked(kIdCopyrightBit);
  values.OriginalBit = controls->IsChecked(kIdOriginalBit);
  *out = values;
  return 0;
}

void AudioDialogInit(DialogControls* controls) {
  AudioSettings values;
  GetAudioSettings(&values);
  char text[16];
  controls->SetChecked(kIdNormalize, values.Normalize);
  controls->LimitText(kIdTargetLufs, kLevelChars);
  FormatLevel(values.TargetLufs, text, sizeof text);
  controls->SetText(kIdTargetLufs, text);
  controls->LimitText(kIdTruePeakCeiling, kLevelChars);
  FormatLevel(values.TruePeakCeiling, text, sizeof text);
  controls->SetText(kIdTruePeakCeiling, text);
  // If the stored rate matches no button, every button is left unchecked.
  for (int id = kIdSampleRateFirst; id <= kIdSampleRateLast; ++id) {
    controls->SetChecked(id, SampleRateOfButton(id) == values.OutputSampleRate);
  }
  bool broadcast = values.Profile == EncoderProfile::kBroadcast;
  controls->SetChecked(kIdProfileStandard, !broadcast);
  controls->SetChecked(kIdProfileBroadcast, broadcast);
  controls->SetChecked(kIdCopyrightBit, values.CopyrightBit);
  controls->SetChecked(kIdOriginalBit, values.OriginalBit);
  // One character allows only single-digit counts.
  controls->LimitText(kIdConversionsAtOnce, 1);
  std::snprintf(text, sizeof text, "%d", values.ConversionsAtOnce);
  controls->SetText(kIdConversionsAtOnce, text);
}

// Returns true when the dialog should close. OK with a bad field keeps it open and selects that
// field; Cancel closes without storing anything.
bool AudioDialogCommand(DialogControls* controls, int command) {
  switch (command) {
    case kIdOk: {
      AudioSettings values;
      if (int bad = ReadAudioControls(controls, &values); bad != 0) {
        controls->Focus(bad);
        controls->SelectAll(bad);
        controls->Beep();
        return false;
      }
      // Stores the new settings first, then persists them.
      PutAudioSettings(values);
      SaveAudioSettings();
      return true;
    }
    case kIdCancel:
      return true;
    default:
      return false;
  }
}
