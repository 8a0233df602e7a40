// One guard for every file a program writes: before an output is created it
// is compared with every file the run reads or keeps, so that no output ever
// replaces an input, a settings file, a catalogue or its backup, or another
// output of the same run.
//
// The program fills the guard first: Keep() for single files (the catalogue,
// the settings and their backups, a temporary file), KeepFolder() for the
// files of a folder that the run reads (the logs folder's day files, the
// converter's input folder), then asks Claim() for each output. A file is
// compared by its identity where it exists and by the folder it would be
// created in plus its name where it does not (SameFile, file_identity.h), so
// "out.csv" and "./out.csv" are one file even before either is written.
//
// One thread at a time per guard.
#pragma once

#include <string>
#include <vector>

// What an output would replace: the role and path given to the guard.
struct OutputClash {
  std::string what;  // as given to Keep, KeepFolder or Claim, e.g. "the catalogue"
  std::string path;  // the kept file's path
};

class OutputGuard {
 public:
  // path is read or kept by this run; what names it in messages. Empty paths
  // are ignored.
  void Keep(const char* path, const char* what);
  // Every file of folder whose name accept takes (every file when accept is
  // null) is read or kept by this run, whether or not it exists yet.
  void KeepFolder(const char* folder, const char* what, bool (*accept)(const char* name) = nullptr);

  // 0 when path replaces nothing kept; -1 with *clash filled otherwise (clash
  // may be null).
  [[nodiscard]] int Check(const char* path, OutputClash* clash) const;
  // Check, then keep path as an output of this run named what, so that a
  // later output naming the same file is refused. 0 or -1 as Check.
  [[nodiscard]] int Claim(const char* path, const char* what, OutputClash* clash);

 private:
  struct Kept {
    std::string path;
    std::string what;
  };
  struct KeptFolder {
    std::string folder;
    std::string what;
    bool (*accept)(const char* name);
  };
  std::vector<Kept> files_;
  std::vector<KeptFolder> folders_;
};
