#!/usr/bin/env bash
# Runs every benchmark with repetitions and prints one table per program: each
# figure's median time (and throughput, where it has one) and, for a figure
# whose label names its reference ("vs BM_..."), that reference's median and
# the speed ratio (throughputs when both have one, else times). A figure with
# a "cat_beside" counter (the whole-process CLI runs) is compared with the
# `cat` runs made just before each of its own runs instead.
# BUILD_DIR picks the build folder (default build/default); arguments go to
# every benchmark program (e.g. --benchmark_filter=FreeSpace).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build/default}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

found=0
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  found=1
  name="$(basename "$b")"
  if ! "$b" --benchmark_repetitions=9 --benchmark_report_aggregates_only=true \
       --benchmark_format=json "$@" > "$out/$name.json"; then
    echo "== $name failed" >&2
  fi
done
if [ "$found" = 0 ]; then
  echo "no benchmark programs under $build/bench (build them first)" >&2
  exit 1
fi

python3 - "$out"/*.json <<'EOF'
import json
import sys

def seconds(run):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run.get("time_unit", "ns")]
    return run["real_time"] * scale, run["cpu_time"] * scale

def shown(t):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("us", 1e-6)):
        if t >= scale:
            return f"{t / scale:.3g} {unit}"
    return f"{t / 1e-9:.3g} ns"

def rate(run):
    bps = run.get("bytes_per_second")
    return f"{bps / 1e9:.2f} GB/s" if bps else ""

for path in sys.argv[1:]:
    try:
        with open(path) as f:
            data = json.load(f)
    except (OSError, ValueError):
        continue
    program = path.rsplit("/", 1)[-1][:-5]
    medians, errors = {}, []
    for run in data.get("benchmarks", []):
        if run.get("error_occurred"):
            errors.append(f"{run['name']}: {run.get('error_message', 'error')}")
        elif run.get("aggregate_name") == "median":
            medians[run["run_name"]] = run
    print(f"== {program}")
    rows = [("benchmark", "median", "cpu", "rate", "per trainer", "reference", "ref median",
             "ratio")]
    for name, run in medians.items():
        real, cpu = seconds(run)
        reference, ref_time, ratio = "", "", ""
        label = run.get("label", "")
        beside = run.get("cat_beside")
        if beside and real > 0:
            # `cat` run just before each run of the figure: the ratio of runs
            # made moments apart.
            reference, ref_time, ratio = "cat, run beside", shown(beside), f"{beside / real:.2f}x"
        elif label.startswith("vs "):
            reference = label[3:]
            ref = medians.get(reference)
            if ref:
                ref_real, ref_cpu = seconds(ref)
                ref_time = shown(ref_real)
                # Wall-clock times: a whole-process figure's CPU time is only
                # the benchmark's own, not its child's.
                if run.get("bytes_per_second") and ref.get("bytes_per_second"):
                    ratio = f"{run['bytes_per_second'] / ref['bytes_per_second']:.2f}x"
                elif real > 0:
                    ratio = f"{ref_real / real:.2f}x"
        per = run.get("per_trainer")
        rows.append((name, shown(real), shown(cpu), rate(run), shown(per) if per else "",
                     reference, ref_time, ratio))
    widths = [max(len(r[i]) for r in rows) for i in range(len(rows[0]))]
    for r in rows:
        print("  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip())
    for e in errors:
        print(f"  ERROR {e}")
    print()
print("ratio: the figure's speed over its reference's (above 1: faster; 0.5 is twice the time).")
EOF
