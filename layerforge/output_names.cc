// The output rules of output_names.h.
#include "layerforge/output_names.h"

#include <cstring>

#include "platform/file.h"
#include "platform/home.h"

namespace {

// Names of the converter's own files in its home folder (and the temporary and
// backup files the settings and marks are saved through, which begin so).
constexpr const char* kHomePrefixes[] = {"Layerforge.cnf", "Layerforge.marks", "mpegdecoded"};

std::string FolderOf(const std::string& path, std::string* name) {
  size_t cut = path.find_last_of("/\\");
  if (cut == std::string::npos) {
    *name = path;
    return ".";
  }
  *name = path.substr(cut + 1);
  return cut == 0 ? path.substr(0, 1) : path.substr(0, cut);
}

bool StartsWithFolded(const std::string& name, const char* prefix) {
  size_t n = std::strlen(prefix);
  return name.size() >= n && SameEntryName(name.substr(0, n).c_str(), prefix);
}

}  // namespace

bool IsConverterOwnFile(const char* outPath, const char* homeFolder, const char* temporary) {
  if (temporary != nullptr && temporary[0] != '\0' && SameFile(outPath, temporary) == 1)
    return true;
  std::string name;
  std::string folder = FolderOf(outPath, &name);
  if (homeFolder == nullptr || SameFile(folder.c_str(), homeFolder) != 1) return false;
  for (const char* prefix : kHomePrefixes) {
    if (StartsWithFolded(name, prefix)) return true;
  }
  return false;
}

void OutputRecord::Made(const std::string& outPath, const std::string& inPath,
                        const FileIdentity& identity) {
  for (Entry& e : entries_) {
    if (SameEntryName(e.outPath.c_str(), outPath.c_str())) {
      e.inPath = inPath;
      e.identity = identity;
      return;
    }
  }
  entries_.push_back(Entry{outPath, inPath, identity});
}

const std::string* OutputRecord::MadeFrom(const std::string& outPath) const {
  FileIdentity now;
  if (GetFileIdentity(outPath.c_str(), &now) != 0) return nullptr;
  for (const Entry& e : entries_) {
    if (SameEntryName(e.outPath.c_str(), outPath.c_str()))
      return e.identity == now ? &e.inPath : nullptr;
  }
  return nullptr;
}

std::string OutputRefusal(const OutputRecord& record, const char* inPath, const char* outPath,
                          bool oneFolder, const char* homeFolder, const char* temporary) {
  if (IsConverterOwnFile(outPath, homeFolder, temporary)) {
    return std::string("Output ") + outPath + " would replace a file of the converter's own, skipped";
  }
  // The input itself: ConvertFile refuses that with a line of its own.
  if (!PathExists(outPath) || SameFile(inPath, outPath) == 1) return "";
  const std::string* source = record.MadeFrom(outPath);
  if (source != nullptr) {
    if (SameEntryName(source->c_str(), inPath) || PathExists(source->c_str())) return "";
    return std::string("Output ") + outPath + " was made from " + *source +
           ", whose original is gone: kept, skipped";
  }
  if (oneFolder) {
    return std::string("Output would replace ") + outPath +
           ", another input file of this folder, skipped";
  }
  return "";
}
