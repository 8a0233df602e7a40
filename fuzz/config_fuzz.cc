// Drives the configuration store over arbitrary file contents: load from
// memory, read and write a few keys (lists included), release.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/config_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A key taken from the input's first line, so odd keys are tried too.
  std::string ownKey;
  for (size_t i = 0; i < size && i < 64 && data[i] != '\n' && data[i] != '=' && data[i] != 0; ++i) {
    ownKey += static_cast<char>(data[i]);
  }
  ConfigLoadFromMemory(data, size, "fuzz.cnf");
  const char* keys[] = {"A", "Top", "K", ownKey.c_str()};
  char text[kConfigTextSize];
  int32_t number = 0;
  double real = 0;
  for (const char* key : keys) {
    ConfigGet(key, text, CFG_STRING);
    ConfigGet(key, &number, CFG_INT);
    ConfigGet(key, &real, CFG_DOUBLE);
    for (int i = 0; i < 4 && ConfigGet(key, text, CFG_STRING | CFG_NEXT) == 0; ++i) {
    }
  }
  char value[kConfigTextSize] = "line\r\nbreak\x8A";
  ConfigSet("K", value, CFG_STRING | CFG_NEXT);
  ConfigSet("K", value, CFG_STRING | CFG_NEXT);
  ConfigSet(ownKey.c_str(), &number, CFG_INT);
  ConfigSet("Top", nullptr, 0);
  ConfigGet("K", text, CFG_STRING | CFG_NEXT);
  ConfigSet("K", &real, CFG_DOUBLE | CFG_NEXT);
  ConfigSet(ownKey.c_str(), nullptr, 0);
  size_t length = 0;
  const char* all = ConfigText(&length);
  if (all[length] != '\0') __builtin_trap();
  ConfigRelease();
  return 0;
}
