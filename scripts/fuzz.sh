#!/usr/bin/env bash
# Runs every libFuzzer harness for a bounded time, starting from its seed corpus,
# and prints a line per harness: runs, runs per second, and the coverage
# (edges and features) at the start and at the end.
# New inputs go to build/fuzz/corpus-<name>, so the committed corpus stays small;
# a crash is written to build/fuzz/artifacts-<name>/.
# Usage: fuzz.sh [SECONDS] [HARNESS...]
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
status=0
# Every run allocates and frees buffers of many kilobytes. With the default
# quarantine of 256 MiB each allocation lands on pages the process has not
# touched yet, and page faults took a tenth of a run; full 30-frame stacks
# for every allocation took another. A finding is replayed in the sanitizer
# build with full stacks, so a campaign keeps five frames. ASAN_OPTIONS set
# by the caller wins.
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=5:quarantine_size_mb=32}
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for h in build/fuzz/fuzz/fuzz_*; do
    case "$h" in *_replay) continue ;; esac
    [ -x "$h" ] && harnesses+=("$(basename "$h")")
  done
fi
printf '%-15s %10s %8s %9s %9s %s\n' harness runs runs/s edges features result
for name in "${harnesses[@]}"; do
  harness=build/fuzz/fuzz/$name
  work=build/fuzz/corpus-$name
  mkdir -p "$work" "build/fuzz/artifacts-$name"
  log=build/fuzz/$name.log
  extra=()
  case "$name" in
    # A run of the relocation harness touches thousands of features, and the
    # entropic schedule's bookkeeping for them took over a quarter of its time.
    fuzz_relocate) extra=(-entropic=0) ;;
  esac
  "$harness" "${extra[@]}" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="build/fuzz/artifacts-$name/" "$work" "fuzz/corpus/$name" >"$log" 2>&1
  rc=$?
  inited=$(grep -m1 -E '^#[0-9]+[[:space:]]+INITED' "$log" | grep -oE 'cov: [0-9]+ ft: [0-9]+')
  done_=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+')
  runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$')
  rate=$(grep -oE 'stat::average_exec_per_sec: *[0-9]+' "$log" | grep -oE '[0-9]+$')
  edges="$(echo "$inited" | awk '{print $2}')->$(echo "$done_" | awk '{print $2}')"
  features="$(echo "$inited" | awk '{print $4}')->$(echo "$done_" | awk '{print $4}')"
  result=ok
  if [ $rc -ne 0 ]; then
    result="FAILED (see $log)"
    status=1
  fi
  printf '%-15s %10s %8s %9s %9s %s\n' "$name" "${runs:-?}" "${rate:-?}" "$edges" "$features" "$result"
done
exit $status
