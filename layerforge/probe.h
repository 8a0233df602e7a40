// Input probing: decides from the start of a file whether it is a RIFF WAVE
// with PCM samples (8 to 32-bit integer, 32 or 64-bit float), a RIFF WAVE
// around MPEG audio, or raw MPEG Layer II/III audio (optionally behind an
// ID3v2 tag), and describes it in a StreamInfo.
//
// Any thread; no state is kept between calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "layerforge/stream_info.h"

// Result codes.
constexpr int kProbeCannotOpen = -8;     // the file cannot be opened or read
constexpr int kProbeUnknownFormat = -9;  // unknown or unusable format
constexpr int kProbeEmptyPcm = -13;      // PCM WAVE naming 0 channels or 0 Hz (info filled)

// The probe looks at this many bytes from the start of the file.
constexpr size_t kProbeWindow = 3000;

// Clears *info and probes the file at path. Returns 0 when *info describes a
// usable stream, else one of the codes above. Opens the file for reading (other
// readers and writers allowed), reads its first kProbeWindow bytes, then either
// kProbeWindow bytes at a RIFF chunk beyond them, or the header of each ID3v2
// tag at the front and 2 x kProbeWindow bytes behind the last; writes nothing.
//
// Raw MPEG behind ID3v2 tags: every tag at the front is skipped by its own
// size, one after another. The first frame is the first sync within
// kProbeWindow bytes of the end of the last tag whose frame is followed by a
// header of the same stream (version, layer and sampling frequency), by the
// end of the file, or by an ID3v1 or APEv2 tag; bytes behind a tag that its
// size does not count (a picture's slack) are thus never taken for a stream.
//
// RIFF WAVE: the chunks are walked from offset 12 (an odd-sized chunk is
// followed by its pad byte) and the format is taken from the "fmt " chunk
// before "data", wherever it stands; the extensible format with a PCM
// sub-format counts as PCM, with the float sub-format as float. The PCM frequency keeps only its low 16 bits.
int ProbeInputFile(const char* path, StreamInfo* info);

// The same decision over a file image in memory: data holds the file's first
// size bytes (the whole file, or at least its first kProbeWindow bytes). Never
// reads outside [data, data + size).
int ProbeInputBytes(const uint8_t* data, size_t size, StreamInfo* info);
