// Encoder library binding: loads our MPEG encoder library at run time, drives
// it frame by frame and hands out whole MPEG frames; EncodeWaveToMpeg turns one
// WAVE file into one MPEG file with its progress texts and log lines.
//
// The plain functions (LoadEncoder ... AbandonEncoderStream) drive one
// process-wide library and stream behind one lock. EncodeWaveToMpeg does not
// use them: each call encodes through a stream of its own over the library
// the conversions share (encoder_library.h), so calls on several threads
// encode at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "layerforge/conversion_result.h"
#include "layerforge/encode_extras.h"
#include "layerforge/encoder_library.h"
#include "layerforge/stream_info.h"

// The library file for a layer: "libvendle2.so" / "libvendle3.so" on Linux
// ("Vendle2.Dll" / "Vendle3.Dll" on Windows). It is looked for in the encoder
// folder (SetEncoderLibraryFolder), then in the executable's folder, then on
// the loader's search path.
const char* EncoderLibraryName(int layer);


// Loads the library for layer (2 or 3) and resolves all five entry points;
// a library that lacks one is refused with a log line naming the entry point.
// Returns the engine kind (2 or 3, 3 when the engine's major version is 3 or
// more), or 0 on failure. Unloads a library of the other kind first.
int LoadEncoder(int layer);

// Abandons an open stream and frees the library. Returns 0.
int UnloadEncoder();

// OpenEncoderStream's answer when the library refuses the configuration.
constexpr int kEncoderRefused = -2;

// Configures a new stream (an open one is abandoned first). Returns 0; -1 when
// no library is loaded; kEncoderRefused when the library refuses the
// configuration (logged as "ERROR Encoder refused ..."), in which case no
// stream is open. flags
// (nullptr: the defaults) set CRC, copyright, original and padding; a stream
// without padding is configured with the longer record kind 1, every other
// one with the record of kind 0 as before.
int OpenEncoderStream(int frequency, int channels, int jointStereo, int bitrate, int layer2,
                      const EncoderFlags* flags = nullptr);

// Encodes channels x 1152 interleaved samples. Places at most one whole frame
// at out (room for kEncoderMaxFrame bytes) and returns its length, or 0 while
// the frame is not complete yet or no stream is open; -1 when the library
// reports a failure. A frame handed out that does not start with a frame sync
// byte sounds the plain beep through the front end's hook (ui_hooks.h).
int EncodeFrame(const int16_t* samples, uint8_t* out);

// Closes the stream and places everything still staged plus the encoder's last
// bytes at out (room for kEncoderFinishRoom bytes). Returns the byte count;
// 0 when no stream was open, -1 when no library is loaded.
int FinishEncoderStream(uint8_t* out);

// Closes an open stream and drops its last output. Returns 0, -1 without library.
int AbandonEncoderStream();


// EncodeWaveToMpeg's answer when the output is whole but the input held fewer
// sample frames than its header promised (a data size running past the end of
// the file): the output stays, the caller keeps the original.
constexpr int kEncodedIncomplete = 1;
static_assert(kEncodedIncomplete == ConversionCode(ConversionResult::kIncomplete),
              "EncodeWaveToMpeg answers ConversionCode's numbers");

// Converts the WAVE file at inPath into an MPEG file at outPath with the
// request's frequency, channels, jointStereo, layer and bitrate. progress may
// be nullptr. Writes one log line for the outcome. Returns 0 on success (every
// sample frame the input promised was read and encoded), kEncodedIncomplete
// (see above), -1 on failure (the caller then keeps the input).
int EncodeWaveToMpeg(const char* inPath, const char* outPath, const StreamInfo* request,
                     ProgressCallback progress, void* user);
// The same, writing outPath but naming shownPath in every log line: the
// watcher encodes into a partial file and shows the name it will have. With
// outcome given, the closing line of a whole output ("... encoded Ok" or
// "INCOMPLETE ...") is stored there (cut to capacity) instead of logged, for
// the caller to log once the output is in place; failure lines are logged.
// With extras, an input read through extras->feed is opened with
// WaveOpenStudioRead (without a feed, as 16-bit WAVE as always); extras->tap sees the frames encoded, and
// extras->flags go to the encoder (encode_extras.h). Returns kDone,
// kIncomplete (kEncodedIncomplete above), kStopped after "ABORT ..." when
// progress answered non-zero, or kFailed.
ConversionResult EncodeWaveToMpegAs(const char* inPath, const char* outPath, const char* shownPath,
                                    const StreamInfo* request, ProgressCallback progress, void* user,
                                    char* outcome = nullptr, size_t outcomeCapacity = 0,
                                    const EncodeExtras* extras = nullptr);
