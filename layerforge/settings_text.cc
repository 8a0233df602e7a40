// The converter's settings in words.
#include "layerforge/settings_text.h"

#include "common/text_util.h"

void DescribeOutput(const ConverterSettings& s, char* out, size_t capacity) {
  // Both rates are worked out first because the last case names the stereo rate and the mono rate
  // together.
  int stereo = RequestedBitrate(s.BitRateIndex, 2);
  int mono = RequestedBitrate(s.BitRateIndex, 1);
  if (s.ChannelsIndex == 0) {
    FormatText(out, capacity, "%d kbit/s mono", mono);
  } else if (s.ChannelsIndex == 1) {
    FormatText(out, capacity, "%d kbit/s stereo", stereo);
  } else {
    // Any index other than 0 or 1 keeps the source's layout; index 3 is labelled joint stereo, and
    // every other value is labelled as having no saved choice.
    FormatText(out, capacity, "%d kbit/s as the source's channels are (%s; %d kbit/s for a mono source)",
               stereo, s.ChannelsIndex == 3 ? "joint stereo" : "no channel choice saved", mono);
  }
}

void DescribeSettings(const ConverterSettings& s, char* out, size_t capacity) {
  char output[160];
  DescribeOutput(s, output, sizeof output);
  // Sized for a whole extension setting plus the words around it.
  char extension[kSettingTextSize + 40];
  // An empty extension setting leaves the name's own extension in place, so the text says the
  // input's extension is kept.
  if (s.Extension[0] == '\0') {
    CopyText(extension, "outputs keep the input's extension");
  } else {
    FormatText(extension, sizeof extension, "outputs get the extension %s", s.Extension);
  }
  FormatText(out, capacity, "Settings: input folder %s, output folder %s, %s, %s, originals %s",
             s.InDir[0] ? s.InDir : "(none)", s.OutDir[0] ? s.OutDir : "(none)", output,
             extension, s.DeleteAfterConversion ? "deleted after conversion" : "kept");
}
