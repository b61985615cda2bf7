#!/usr/bin/env bash
# Installs every Debian package VARIDAZIR needs to build, test, benchmark and fuzz.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  zlib1g-dev libdeflate-dev libpng-dev libglm-dev libepoxy-dev
  libstb-dev libtinygltf-dev nlohmann-json3-dev libtinyobjloader-dev
  libegl-dev libegl-mesa0 libgl-dev libgl1-mesa-dri
  qt6-base-dev qt6-qpa-plugins libqt6opengl6-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  # Names for the sanitizers' stack frames: glibc's debug symbols (its
  # dynamic loader's static functions) and LLVM's symbolizer.
  libc6-dbg llvm
  xvfb xauth x11-utils imagemagick xdotool openbox desktop-file-utils
)
# Node.js runs the glTF validator; a machine that already has node and npm
# (from any source) keeps them, since Debian's npm conflicts with other builds.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The Khronos glTF validator (npm package gltf-validator) for the export
# tests, at the version the lock file pins, into tools/gltf/node_modules;
# skipped when that version is already there.
if command -v npm >/dev/null; then
  (
    cd "$(dirname "$0")/../tools/gltf"
    pedida=$(node -p "require('./package-lock.json').packages['node_modules/gltf-validator'].version")
    instalada=$(node -p "try { require('./node_modules/gltf-validator/package.json').version } catch { '' }")
    if [ "$pedida" != "$instalada" ]; then
      npm ci --no-audit --no-fund --loglevel=error
    fi
  )
fi
