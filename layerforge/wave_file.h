// WAVE files: reading and writing RIFF WAVE files with 16-bit PCM samples,
// mono or stereo. The encoder reads its input through this; the MPEG decode
// driver writes the temporary decoded file through it.
//
// One WaveFile belongs to one thread at a time; files on several threads are
// read and written at once. Each file keeps the code of its last failure
// (lastError; a successful open or create sets it to 0), and so does each
// thread for the plain WaveErrorText() and WaveLastError().
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/file.h"

// Codes; WaveErrorText gives their texts.
constexpr int kWaveNoError = 0;
constexpr int kWaveNotFound = -1;          // "File not found"
constexpr int kWaveCannotCreate = -2;      // "Cannot create file"
constexpr int kWaveCorrupted = -3;         // "File corrupted"
constexpr int kWaveWriteError = -4;        // "Error during file writing"
constexpr int kWaveSeekError = -5;         // "Error during file seeking"
constexpr int kWaveCloseError = -6;        // "Error during file closing"
constexpr int kWaveNoMemory = -7;          // "Error during allocating memory"
constexpr int kWaveNotWave = -8;           // "Not a WAVE file"
constexpr int kWaveNotRiffWave = -9;       // "Not a RIFF WAVE file"
constexpr int kWaveNoData = -10;           // "No data in file"
constexpr int kWaveBadFormat = -11;        // "Unsupported format"
constexpr int kWaveBadBits = -12;          // "Unsupported bits per sample"
constexpr int kWaveBadChannels = -13;      // "Unsupported number of channels"

// Size of the header that WaveCreate writes; samples start here.
constexpr int kWaveHeaderSize = 44;

struct WaveFile {
  int handle = -1;          // the open file's number, -1 when closed
  int written = 0;          // 1 after the first successful write
  int16_t channels = 0;     // 1 or 2
  int16_t fileBits = 0;     // bits per sample in the file
  int16_t sampleBits = 0;   // bits per sample handed over or received (16)
  int16_t formatTag = 0;    // WAVE format tag, 1 = PCM, 3 = float (WaveOpenStudioRead)
  int32_t frequency = 0;    // Hz
  uint32_t dataSize = 0;    // reading: data chunk size; writing: most bytes written
  uint32_t position = 0;    // bytes read or written so far
  int32_t dataStart = 0;    // file offset of the first sample byte
  bool beyondSize = false;  // reading: an unpatched data size, with more audio
                            // behind it than 32-bit sizes reach
  int lastError = kWaveNoError;  // the code of this file's last failure
  File file;                // the open file behind handle
};

// Opens a WAVE file for reading (read-only, binary; other readers and writers
// allowed), checks it is 16-bit PCM mono or stereo (format tag 1, or the
// extensible format with a PCM sub-format) and positions it at the first
// sample. The chunks are walked from offset 12, an odd-sized chunk followed by
// its pad byte; "fmt " may stand anywhere before "data". A data size of 0 or
// 0xFFFFFFFF with samples behind it (never patched) becomes every whole sample
// frame up to the end of the file; a size past the end stays as it is, and
// reading ends where the file does (position < dataSize then tells the file is
// incomplete). Returns the handle (0 or more) or a negative code; on failure
// nothing stays open.
int WaveOpenRead(const char* path, WaveFile* wave);

// The same for every PCM format a studio writes: format tag 1 (integer) with
// 8, 16, 24 or 32 bits, or 3 (IEEE float) with 32 or 64 bits, plain or
// extensible with the PCM or float sub-format (valid bits up to the
// container's, read as the container's), mono or stereo. fileBits tells the
// container; WaveRead hands out the file's bytes as they are.
int WaveOpenStudioRead(const char* path, WaveFile* wave);

// Creates or truncates path and writes a 44-byte header with placeholder sizes.
// The caller has set channels, fileBits = sampleBits = 16, formatTag = 1 and
// frequency. Returns the handle or a negative code (-13, -2, -4); on failure
// nothing stays open.
int WaveCreate(const char* path, WaveFile* wave);

// Reads up to bytes of sample data into buffer, never past the data chunk.
// Returns the bytes stored (0 at the end of the data) or -3.
int WaveRead(WaveFile* wave, void* buffer, size_t bytes);

// Appends bytes of sample data. Returns 0 or -4. A failure leaves the file open.
int WaveWrite(WaveFile* wave, const void* buffer, size_t bytes);

// Closes a file opened by either call; a written file first gets its RIFF and
// data sizes patched. Returns 0 or -4, -5, -6. The file is closed in every case.
int WaveClose(WaveFile* wave);

// The text of the calling thread's last-error code ("No error" when it is 0).
const char* WaveErrorText();
// The text of a file's last-error code.
const char* WaveErrorText(const WaveFile& wave);
// The calling thread's last-error code itself.
int WaveLastError();
// The text of any code; unknown codes give "Unknown error".
const char* WaveCodeText(int code);

// Parses a WAVE header held in memory, as WaveOpenRead does with a file: on
// success returns 0 and sets channels, fileBits, sampleBits, formatTag,
// frequency, dataSize and dataStart (position 0); else a negative code. Does not
// touch wave->file or the last-error code. Never reads outside [data, data+size).
int WaveParseHeader(const uint8_t* data, size_t size, WaveFile* wave);
// The same with WaveOpenStudioRead's formats.
int WaveParseStudioHeader(const uint8_t* data, size_t size, WaveFile* wave);
