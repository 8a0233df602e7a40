// The configuration store: key=value text files (Orvo.cnf, Layerforge.cnf)
// held in memory between ConfigLoad and ConfigRelease.
//
// One store per process, guarded by one process-wide lock that ConfigLoad takes
// and ConfigRelease gives back; every ConfigLoad must be paired with a
// ConfigRelease on the same thread. Between the two, ConfigGet/ConfigSet work on
// the text in memory and ConfigSave writes it back (through a temporary file,
// keeping the previous file as ".bak").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Type flags: one type bit, optionally with CFG_NEXT. Bits above 32 are the
// caller's own and ignored here.
constexpr int CFG_STRING = 1;
constexpr int CFG_INT = 2;
constexpr int CFG_NEXT = 4;
constexpr int CFG_FLOAT = 8;
constexpr int CFG_DOUBLE = 16;
constexpr int CFG_BYTE = 32;

// Text destinations and values are 260-character buffers.
constexpr size_t kConfigTextSize = 260;

// One row of a settings table; a row with flags 0 ends the table. The last four
// fields belong to the converter's settings dialog and are ignored here.
struct ConfigEntry {
  int flags;
  void* address;
  const char* key;
  int mainId;
  int secondId;
  const char* caption;
  int spare;
};

// Reads the file: with no name "Orvo.cnf" in the program folder; a name without
// a path separator is taken in the program folder; a name with one is the whole
// path. Falls back to the ".bak" file. Returns 0, or -1 when neither could be
// read (the store is then empty and usable).
[[nodiscard]] int ConfigLoad(const char* name = nullptr);
// The path ConfigLoad and ConfigSave use for name (same rules); the backup is
// this path with ".bak" appended.
std::string ConfigFilePath(const char* name = nullptr);
// Loads the text from memory instead of a file (tests and fuzzing); the path
// for a later ConfigSave is name as in ConfigLoad. Takes the lock like ConfigLoad.
int ConfigLoadFromMemory(const uint8_t* data, size_t size, const char* name = nullptr);
// Reads the value of key into destination by the type in flags. 0 found, -1 not.
int ConfigGet(const char* key, void* destination, int flags);
// Writes the value at address (nullptr deletes the key's first line). A text
// value is escaped in place while it is stored and restored afterwards only with
// CFG_STRING. 0 done; -1 a deletion found no such key.
int ConfigSet(const char* key, void* value, int flags);
// Writes the whole text to the file. 0 written, -1 failed.
[[nodiscard]] int ConfigSave();
// Frees the text and gives the lock back.
void ConfigRelease();
int ConfigGetAll(const ConfigEntry* table);
int ConfigSetAll(const ConfigEntry* table);

// The text in memory (tests): pointer and length valid until the next call.
const char* ConfigText(size_t* length);
