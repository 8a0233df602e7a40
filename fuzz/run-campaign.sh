#!/bin/sh
# A fuzz campaign by hand: every harness of a fuzz build in turn, one at a
# time, for SECONDS each, on a corpus that grows across campaigns, then a
# table of the figures (executions, coverage, features, corpus, findings).
#
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DORVO_FUZZ=ON -DORVO_TESTS=OFF
#   cmake --build build-fuzz
#   fuzz/run-campaign.sh build-fuzz [SECONDS] [HARNESS...]
#
# The harnesses and their seed folders are the ones CTest runs (fuzz.*). Work
# goes to BUILD/fuzz-campaign/NAME/: corpus/ (kept between campaigns), crashes
# as crash-*, leak-*, timeout-* or oom-* files, and log.txt. A finding is
# reproduced with: BUILD/.../NAME FILE. Keep each one as a regression test in
# the module's test file, beside the code it fixes.
set -eu

build=${1:?usage: fuzz/run-campaign.sh BUILD [SECONDS] [HARNESS...]}
seconds=${2:-300}
[ $# -ge 2 ] && shift 2 || shift $#
only="$*"
build=$(cd "$build" && pwd)
campaign=$build/fuzz-campaign
mkdir -p "$campaign"

# "name<TAB>program<TAB>seed folders" for each fuzz.* test.
ctest --test-dir "$build" --show-only=json-v1 | python3 -c '
import json, sys
for t in json.load(sys.stdin)["tests"]:
    if not t["name"].startswith("fuzz."):
        continue
    cmd = t["command"]
    program = next(a for a in cmd if a.endswith("_fuzz"))
    rest = cmd[cmd.index(program) + 1:]
    seeds = [a for a in rest if not a.startswith("-")][1:]  # the first is the work corpus
    print(t["name"][5:], program, " ".join(seeds), sep="\t")
' > "$campaign/harnesses.tsv"

summary=$campaign/summary.md
{
  echo "| Harness | seconds | executions | exec/s | coverage | features | corpus | findings |"
  echo "|---|---|---|---|---|---|---|---|"
} > "$summary"

while IFS="$(printf '\t')" read -r name program seeds; do
  if [ -n "$only" ] && ! echo " $only " | grep -q " $name "; then continue; fi
  dir=$campaign/$name
  mkdir -p "$dir/corpus"
  echo "== $name: $seconds s" >&2
  # shellcheck disable=SC2086  # seeds is a list of folders
  ASAN_OPTIONS=detect_leaks=1 "$program" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -timeout=10 -print_final_stats=1 -artifact_prefix="$dir/" "$dir/corpus" $seeds \
    > "$dir/log.txt" 2>&1 || true
  log=$dir/log.txt
  execs=$(grep -ao 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  speed=$(grep -ao 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  last=$(grep -aE '^#[0-9]+' "$log" | grep -a 'cov:' | tail -1)
  cov=$(echo "$last" | grep -o 'cov: [0-9]*' | grep -o '[0-9]*' || echo "?")
  ft=$(echo "$last" | grep -o 'ft: [0-9]*' | grep -o '[0-9]*' || echo "?")
  corp=$(echo "$last" | grep -o 'corp: [0-9]*' | grep -o '[0-9]*' || echo "?")
  findings=$(find "$dir" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' -o -name 'slow-unit-*' \) | wc -l)
  echo "| $name | $seconds | $execs | $speed | $cov | $ft | $corp | $findings |" >> "$summary"
  if [ "$findings" -gt 0 ]; then
    echo "   findings in $dir:" >&2
    grep -aE 'ERROR|SUMMARY' "$log" | head -5 >&2
  fi
done < "$campaign/harnesses.tsv"

cat "$summary"
