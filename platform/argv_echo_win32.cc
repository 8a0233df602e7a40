// A helper for process_win32_test: writes the arguments it received, as the C
// runtime split them, to the file named by its first argument, one argument
// per line between '<' and '>'. The file appears whole (written under another
// name, then renamed), so a reader never sees half of it.
#include <cstdio>
#include <string>

#include "platform/file.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string text;
  for (int i = 2; i < argc; ++i) {
    text += '<';
    text += argv[i];
    text += ">\n";
  }
  std::string partial = std::string(argv[1]) + ".part";
  File f;
  if (f.Open(partial.c_str(), FileMode::kWrite, false) != 0) return 1;
  if (f.Write(text.data(), text.size()) != text.size() || f.Close() != 0) return 1;
  return RenamePath(partial.c_str(), argv[1]) == 0 ? 0 : 1;
}
