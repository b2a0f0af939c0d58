#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, build/fuzz) and runs each one over its seed corpus.
#   tools/fuzz.sh            60 seconds of fuzzing per target
#   tools/fuzz.sh SECONDS    that long per target (FUZZ_JOBS targets at a time, default 2)
#   tools/fuzz.sh 0          every seed once, no fuzzing: what ./test does
#   tools/fuzz.sh SECONDS wav image    only the named targets
# New inputs go to build/fuzz/corpus/<target>/ (the committed seeds in fuzz/corpus/ stay as they are); a crash,
# hang or leak leaves its input in build/fuzz/findings/<target>/ and makes the script fail. Replay one with
# build/fuzz/fuzz/fuzz_<target> <file>.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
case "$seconds" in '' | *[!0-9]*) echo "usage: tools/fuzz.sh [SECONDS] [TARGET...]" >&2; exit 2 ;; esac
if ! command -v clang++ >/dev/null || ! command -v clang >/dev/null; then
  echo "tools/fuzz.sh: clang is not installed (tools/deps.sh installs it); fuzz targets not run" >&2
  exit 3
fi
root=$PWD
build=build/fuzz
jobs=${FUZZ_BUILD_JOBS:-$(nproc)}
if [ ! -f "$build/CMakeCache.txt" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # -O1 and line tables only: a quicker build, and stacks that still name every line.
  CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_FUZZ=ON \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
    -DVANTREL_TESTS=OFF -DVANTREL_DESKTOP=OFF -DVANTREL_BENCH=OFF "${launcher[@]}" >/dev/null
fi
cmake --build "$build" --target fuzz_all -j"$jobs" >"$build/fuzz_build.log" 2>&1 || {
  tail -40 "$build/fuzz_build.log" >&2
  exit 1
}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" _fuzz.cpp)"); done
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tools/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}

run_one() {
  local t=$1 seconds=$2 root=$3 build=$4
  local bin=$root/$build/fuzz/fuzz_$t seeds=$root/fuzz/corpus/$t log=$root/$build/logs/$t.log
  mkdir -p "$root/$build/logs" "$root/$build/findings/$t" "$root/$build/corpus/$t" "$seeds"
  local start=$SECONDS status=0 dict=()
  case $t in scene | template | controller) dict=(-dict="$root/fuzz/json.dict") ;; esac
  if [ "$seconds" -eq 0 ]; then
    "$bin" -runs=0 -timeout=10 -print_final_stats=1 -artifact_prefix="$root/$build/findings/$t/" "$seeds" >"$log" 2>&1 || status=$?
  else
    "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "${dict[@]}" \
      -artifact_prefix="$root/$build/findings/$t/" "$root/$build/corpus/$t" "$seeds" >"$log" 2>&1 || status=$?
  fi
  local execs
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  if [ "$status" -eq 0 ]; then
    printf 'fuzz_%-14s ok      %4ds %s\n' "$t" $((SECONDS - start)) "${execs:+$execs inputs}"
  else
    printf 'fuzz_%-14s FAILED  %4ds (exit %d; see %s)\n' "$t" $((SECONDS - start)) "$status" "$log"
    grep -m3 -E 'ERROR|SUMMARY|runtime error|Test unit written' "$log" | sed 's/^/    /'
    return 1
  fi
}
export -f run_one
printf '%s\n' "${targets[@]}" |
  xargs -P "${FUZZ_JOBS:-2}" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$root" "$build"
