#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine and runs every test: installs the packages,
# builds the debug preset (tests and benchmarks) and runs CTest.
# Extra arguments go to ctest (for example: -L level).
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache keys paths relative to the checkout, so clones in other folders
# (CI's among them) reuse what an earlier build compiled.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
./scripts/install-deps.sh
cmake --preset debug
cmake --build --preset debug -j "$(nproc)"
ctest --preset debug -j "$(nproc)" "$@"
