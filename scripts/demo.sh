#!/usr/bin/env bash
# Builds the plug-in and runs the demo scene through the stand-in host. Its pictures go to
# build/demo/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh"
mkdir -p "$root/build/demo"
cd "$root/build/demo"
"$root/build/mayahost_run" -p "$root/build/plug-ins" "${1:-$root/examples/demo.mel}"
echo "pictures: $root/build/demo/demo_*.png"
