#!/usr/bin/env bash
# A JavaScript caller paging through every hit, beside the native library, in one run: the
# workload of bench/builds_workload.txt walked by the x86-64 Linux library (bench/builds_driver.cpp)
# and, under Node, by both builds of the WebAssembly module in four ways (the module's own calls,
# searchText() and filter() strings, hits(), and hits() on a module just loaded), taking turns over
# three rounds; the table at the end shows each way's time over the library's.
#
#   bench/js_paging.sh [RUNS]        (RUNS: timed walks a round per way, the fastest counting; 7)
#
# Builds what it needs in build/builds-x86_64 and build/builds-wasm (as bench/builds.sh does):
# clang 14, lld 14 and Node come with tools/setup.sh wasm.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${1:-7}
log=$root/build/js_paging.log
mkdir -p build
: > "$log"

common=(-DCMAKE_BUILD_TYPE=Release -DTUNELEDGER_BUILD_TESTS=OFF -DTUNELEDGER_BUILD_CLI=OFF -DTUNELEDGER_INSTALL=OFF)
# build DIR TARGET [CMAKE ARGS...]
build() {
  local dir=$1 target=$2
  shift 2
  echo "building $dir" >&2
  cmake -S "$root" -B "$root/build/$dir" "$@" >>"$log" 2>&1 &&
    cmake --build "$root/build/$dir" -j2 --target "$target" >>"$log" 2>&1 ||
    { echo "building $dir failed: see $log" >&2; exit 1; }
}
build builds-x86_64 tuneledger_builds "${common[@]}" -DTUNELEDGER_BUILD_BENCH=ON -DTUNELEDGER_BENCH_PEERS=OFF
build builds-wasm all "${common[@]}" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/wasm32-wasi.cmake"

native=$root/build/builds-x86_64
node bench/builds_wasm.mjs "$root/build/builds-wasm/site" bench/builds_workload.txt "$runs" \
  --native "$native/bench/tuneledger_builds" "$native/libtuneledger.so"
