#!/usr/bin/env bash
# SIGKILL during saves, N times: vantrel-faults save-loop writes generation after generation through the game's
# store (every key of a save holds the same generation) and is killed at a random moment, again and again on
# the same file. After each kill the file is checked:
#   unreadable  the integrity check fails, the store cannot be read, or the game moved the file aside
#   mixed       the keys hold different generations (part of a save)
#   lost        the file holds an older generation than the last save reported as written
#   tools/kill_test.sh [N]    (default 200; BIN=path/to/vantrel-faults, default build/release, else build/test)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-200}
bin=${BIN:-}
if [ -z "$bin" ]; then
  for b in build/release/vantrel-faults build/test/vantrel-faults; do [ -x "$b" ] && { bin=$b; break; }; done
fi
[ -n "$bin" ] && [ -x "$bin" ] || { echo "no vantrel-faults: cmake --build build/release --target vantrel-faults" >&2; exit 2; }
command -v sqlite3 >/dev/null || { echo "kill_test.sh needs the sqlite3 shell (tools/deps.sh)" >&2; exit 2; }
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
store=$dir/prefs.sqlite
unreadable=0 mixed=0 lost=0 last=0
for i in $(seq "$runs"); do
  "$bin" save-loop "$store" >"$dir/out.txt" 2>"$dir/err.txt" &
  pid=$!
  # Killed anywhere from start-up to many saves in.
  sleep "0.$(printf '%03d' $((RANDOM % 400 + 20)))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  reported=$(grep -o '^saved [0-9]*$' "$dir/out.txt" | tail -1 | cut -d' ' -f2 || true)
  [ -n "$reported" ] && last=$reported
  if ls "$dir" | grep -q 'corrupt-'; then
    unreadable=$((unreadable + 1)); echo "run $i: the store was moved aside" >&2; rm -f "$dir"/*corrupt-*
  fi
  [ -e "$store" ] || continue  # killed before the file was made
  check=$(sqlite3 "$store" "PRAGMA integrity_check" 2>&1 || true)
  if [ "$check" != "ok" ]; then
    unreadable=$((unreadable + 1)); echo "run $i: integrity check: $check" >&2; continue
  fi
  tables=$(sqlite3 "$store" "SELECT count(*) FROM sqlite_schema WHERE name = 'prefs'" 2>/dev/null || echo x)
  if [ "$tables" = 0 ] && [ "$last" -eq 0 ]; then continue; fi  # killed while making the first store
  read -r generations low high < <(sqlite3 -separator ' ' "$store" \
    "SELECT count(DISTINCT int_value), coalesce(min(int_value), 0), coalesce(max(int_value), 0) FROM prefs
     WHERE key = 'generation' OR key GLOB 'k[0-9]*'" 2>/dev/null || echo "x 0 0")
  if [ "$generations" = x ]; then
    unreadable=$((unreadable + 1)); echo "run $i: cannot read the store" >&2; continue
  fi
  [ "$generations" -gt 1 ] && { mixed=$((mixed + 1)); echo "run $i: generations $low to $high in one file" >&2; }
  [ "$high" -lt "$last" ] && { lost=$((lost + 1)); echo "run $i: holds $high, $last was reported saved" >&2; }
  last=$high
done
echo "kills $runs  saves $last  unreadable $unreadable  mixed $mixed  lost $lost"
[ $((unreadable + mixed + lost)) -eq 0 ]
