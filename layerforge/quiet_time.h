// When a file in the input folder is finished: it has been quiet long enough
// and no writer holds it. The watcher tells the tracker, on every pass, what
// the system reports of each new file (identity, size, modification time, a
// writer seen or not, whether it is a recording whose header promised nothing
// yet) together with the present time; the tracker answers whether the file
// may be taken. The clock is the caller's, so the rule is tested without
// waiting.
//
// The rule: a file is quiet since the later of
//   - the last time a pass saw it change (another identity, size or time; the
//     first sight counts as a change), saw a writer hold it, or was told of a
//     change (Changed: a writer closed it after writing);
//   - its modification time, when that is not ahead of the clock;
// and it is finished when it has been quiet for the quiet time, or for
// kInProgressFactor times the quiet time when it is a recording in progress.
// A clock that went back restarts the quiet time.
//
// One object per watcher; the caller serialises its calls.
#pragma once

#include <map>
#include <set>
#include <string>

#include "platform/file_identity.h"

constexpr long long kNanosecondsPerSecond = 1000000000LL;
// A WAVE whose header sizes were never filled in, or that holds no audio yet,
// waits this many quiet times: a recorder may sit on its header through a long
// pre-roll.
constexpr int kInProgressFactor = 6;

// What the system tells of a file at one look.
struct FileLook {
  FileIdentity identity;    // device, file id, size, time as the system keeps it
  long long modified = 0;   // modification time, ns since 1970 (FileModifiedNanoseconds)
  bool writerSeen = false;  // the system tells that a program has it open for writing
  bool inProgress = false;  // a recording whose header promised nothing yet
};

enum class QuietVerdict {
  kFinished,  // quiet for long enough: take it
  kWaiting,   // changed lately: look again on a later pass
  kWriting,   // a writer holds it: look again on a later pass
};

class QuietTime {
 public:
  // quietNanoseconds: at least one second is used.
  explicit QuietTime(long long quietNanoseconds = 5 * kNanosecondsPerSecond) {
    SetQuiet(quietNanoseconds);
  }
  void SetQuiet(long long quietNanoseconds);
  long long Quiet() const { return quiet_; }

  // The verdict for the file at path as seen now (ns since 1970).
  QuietVerdict Look(const std::string& path, const FileLook& look, long long now);
  // A change the system reported between looks (a writer closed the file after
  // writing): the quiet time starts again at now.
  void Changed(const std::string& path, long long now);
  // Forgets the files not looked at since the previous EndPass (gone, taken,
  // or no longer new).
  void EndPass();
  // Forgets one file (taken and converted).
  void Forget(const std::string& path);

 private:
  struct Seen {
    FileIdentity identity;
    long long changedAt = 0;
  };
  long long quiet_ = 5 * kNanosecondsPerSecond;
  std::map<std::string, Seen> seen_;
  std::set<std::string> lookedThisPass_;
};
