// The output rules of output_names.h.
#include "layerforge/output_names.h"

#include <cstring>

#include "platform/file.h"

namespace {

// Names of the converter's own files in its home folder (and the temporary and
// backup files the settings and marks are saved through, which begin so).
constexpr const char* kHomePrefixes[] = {"Layerforge.cnf", "Layerforge.marks", "mpegdecoded"};

bool IsConverterFileName(const char* name) {
  for (const char* prefix : kHomePrefixes) {
    size_t n = std::strlen(prefix);
    if (std::strlen(name) >= n && SameEntryName(std::string(name, n).c_str(), prefix)) return true;
  }
  return false;
}

}  // namespace

void KeepConverterFiles(OutputGuard* guard, const char* homeFolder, const char* temporary) {
  guard->Keep(temporary, "the temporary file");
  guard->KeepFolder(homeFolder, "a file of the converter's own", IsConverterFileName);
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

std::string OutputRefusal(const OutputRecord& record, const OutputGuard& own, const char* inPath,
                          const char* outPath, bool oneFolder) {
  if (own.Check(outPath, nullptr) != 0) {
    return std::string("Output ") + outPath +
           " would replace a file of the converter's own, skipped";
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
