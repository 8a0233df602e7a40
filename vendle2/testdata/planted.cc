// A stand-in encoder library with all five entry points, planted in the
// current folder and on PATH by the search test: loading it at all leaves the
// file "planted-vendle2.ran" in the current folder.
#include <windows.h>

#include <cstring>

#include "vendle2/encoder_interface.h"

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    HANDLE h = CreateFileA("planted-vendle2.ran", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  return TRUE;
}

VENDLE_API uint32_t beInitStream(const uint8_t*, uint32_t* samples, uint32_t* output,
                                 uint32_t* stream) {
  *samples = 2304;
  *output = 4608;
  *stream = 1;
  return VENDLE_OK;
}
VENDLE_API uint32_t beEncodeChunk(uint32_t, uint32_t, const int16_t*, uint8_t*, uint32_t* produced) {
  *produced = 0;
  return VENDLE_OK;
}
VENDLE_API uint32_t beDeinitStream(uint32_t, uint8_t*, uint32_t* produced) {
  *produced = 0;
  return VENDLE_OK;
}
VENDLE_API uint32_t beCloseStream(uint32_t) { return VENDLE_OK; }
VENDLE_API void beVersion(uint8_t* record) { std::memset(record, 0, VENDLE_VERSION_SIZE); }

}  // extern "C"
