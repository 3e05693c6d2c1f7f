#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs, when any is missing.
set -euo pipefail
pkgs=(g++ cmake ninja-build libeigen3-dev libembree-dev qtbase5-dev libgtest-dev libgmock-dev
      libbenchmark-dev libpng-dev pkg-config libgl-dev libglu1-mesa-dev)
# clang++ compiles the plug-in too (scripts/test.sh): it rejects code g++ accepts.
pkgs+=(clang)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
