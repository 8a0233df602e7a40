// The quiet-time rule; see quiet_time.h.
#include "layerforge/quiet_time.h"

#include <algorithm>

// Quiet times under one second, zero and negative ones included, become one second.
void QuietTime::SetQuiet(long long quietNanoseconds) {
  quiet_ = std::max(quietNanoseconds, kNanosecondsPerSecond);
}

// The first sight counts as a change at now. Later looks restart the quiet time on a new identity,
// on a clock that went back, or on a writer. The modification time counts only when it is not
// ahead of now. With 5 s quiet, a recording in progress needs 30 s.
QuietVerdict QuietTime::Look(const std::string& path, const FileLook& look, long long now) {
  lookedThisPass_.insert(path);
  auto found = seen_.find(path);
  if (found == seen_.end()) {
    seen_[path] = Seen{look.identity, now};
    return look.writerSeen ? QuietVerdict::kWriting : QuietVerdict::kWaiting;
  }
  Seen& seen = found->second;
  if (!(seen.identity == look.identity) || now < seen.changedAt) {
    seen.identity = look.identity;
    seen.changedAt = now;
  }
  if (look.writerSeen) {
    seen.changedAt = now;
    return QuietVerdict::kWriting;
  }
  long long since = seen.changedAt;
  if (look.modified <= now) since = std::max(since, look.modified);
  long long needed = look.inProgress ? quiet_ * kInProgressFactor : quiet_;
  return now - since >= needed ? QuietVerdict::kFinished : QuietVerdict::kWaiting;
}

void QuietTime::Changed(const std::string& path, long long now) {
  auto found = seen_.find(path);
  if (found != seen_.end()) found->second.changedAt = now;
}

// Erases the paths not looked at since the last EndPass, then starts the next pass.
void QuietTime::EndPass() {
  for (auto it = seen_.begin(); it != seen_.end();) {
    if (lookedThisPass_.count(it->first) == 0) {
      it = seen_.erase(it);
    } else {
      ++it;
    }
  }
  lookedThisPass_.clear();
}

void QuietTime::Forget(const std::string& path) { seen_.erase(path); }
