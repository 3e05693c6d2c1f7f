#!/usr/bin/env bash
# Builds the plug-in and runs the demo scene through the stand-in host.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh"
"$root/build/mayahost_run" -p "$root/build/plug-ins" "${1:-$root/examples/demo.mel}"
