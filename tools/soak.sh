#!/usr/bin/env bash
# Survival soak for HOURS of game time under the sanitizers (build/test/vantrel-headless): an autopilot plays,
# restarts after deaths, memory is sampled. See tools/soak.py for the options.
#   tools/soak.sh HOURS [--bin PATH] [--seed N] [--sample GAME_SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: tools/soak.sh HOURS [--bin PATH] [--seed N] [--sample S]" >&2; exit 2; }
exec python3 tools/soak.py "$@"
