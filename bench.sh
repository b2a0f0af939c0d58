#!/usr/bin/env bash
# Builds the benchmarks (Release, -O2) in build/bench and runs them all; each prints one "vantrel ..." line on
# stdout, its checks on stderr. Benchmarks decide nothing: read the figures.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -g -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -g -DNDEBUG" -DVANTREL_TESTS=OFF -DVANTREL_DESKTOP=ON -DVANTREL_BENCH=ON >/dev/null
cmake --build build/bench --target bench -j"$(nproc)" >&2
build/bench/bench/npc_workload
build/bench/bench/survival_frame
build/bench/bench/scene_load
# Draws offscreen: no display needed.
SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null build/bench/bench/render_frame
