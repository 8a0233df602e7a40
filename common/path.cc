// Joining a folder and a name; see path.h.
#include "common/path.h"

#include <string>

#include "common/text_util.h"
#include "platform/home.h"

char* JoinPath(char* destination, size_t capacity, const char* folder, const char* name) {
  if (capacity == 0) return destination;
  // The folder may be the destination itself.
  std::string path = folder != nullptr ? folder : "";
#ifdef _WIN32
  if (path.size() == 3) path.erase(2);  // a drive root such as C:\ becomes C:
#endif
  path += PathSeparator();
  path += name != nullptr ? name : "";
  CopyText(destination, capacity, path.c_str());
  return destination;
}
