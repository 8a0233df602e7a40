// Outputs against what the run reads or keeps; see output_guard.h.
#include "common/output_guard.h"

#include <cstring>

#include "platform/file_identity.h"
#include "platform/home.h"

void OutputGuard::Keep(const char* path, const char* what) {
  if (path == nullptr || path[0] == '\0') return;
  files_.push_back(Kept{path, what});
}

void OutputGuard::KeepFolder(const char* folder, const char* what,
                             bool (*accept)(const char* name)) {
  if (folder == nullptr || folder[0] == '\0') return;
  folders_.push_back(KeptFolder{folder, what, accept});
}

int OutputGuard::Check(const char* path, OutputClash* clash) const {
  for (const Kept& kept : files_) {
    // Only a result of 1 counts as the same file; any other result lets the path through.
    if (SameFile(path, kept.path.c_str()) == 1) {
      if (clash != nullptr) *clash = OutputClash{kept.what, kept.path};
      return -1;
    }
  }
  if (folders_.empty()) return 0;
  // Sized from the path's length plus two, which holds any folder part of it with its terminator.
  std::string folder(std::strlen(path) + 2, '\0');
  const char* name = nullptr;
  SplitFolderAndName(path, folder.data(), folder.size(), &name);
  for (const KeptFolder& kept : folders_) {
    // accept is tried on the name first, so a name the folder's filter refuses needs no identity
    // lookup.
    if (kept.accept != nullptr && !kept.accept(name)) continue;
    if (SameFile(folder.c_str(), kept.folder.c_str()) != 1) continue;
    if (clash != nullptr) {
      // The clash reports the kept folder joined with the output's name, not the path as given.
      std::string keptPath = kept.folder;
      keptPath += PathSeparator();
      keptPath += name;
      *clash = OutputClash{kept.what, keptPath};
    }
    return -1;
  }
  return 0;
}

int OutputGuard::Claim(const char* path, const char* what, OutputClash* clash) {
  if (Check(path, clash) != 0) return -1;
  // The output is kept only after Check passes, so a refused path does not block itself later.
  Keep(path, what);
  return 0;
}
