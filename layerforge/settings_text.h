// The converter's settings in words, for the log and the command line: which
// bitrate and channels an output gets, and the whole set in force. Any thread;
// the texts are made from the copy the caller passes.
#pragma once

#include <cstddef>

#include "layerforge/settings.h"

// The output's bitrate and channels: "32 kbit/s mono", "256 kbit/s stereo",
// or, when the source's layout is kept, "256 kbit/s as the source's channels
// are (joint stereo; 128 kbit/s for a mono source)".
void DescribeOutput(const ConverterSettings& settings, char* out, size_t capacity);

// "Settings: input folder A, output folder B, 256 kbit/s stereo, outputs get
// the extension mp2, originals kept"; an empty folder is "(none)".
void DescribeSettings(const ConverterSettings& settings, char* out, size_t capacity);
