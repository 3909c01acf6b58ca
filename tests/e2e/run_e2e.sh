#!/usr/bin/env bash
# Runs the end-to-end harness under its own X server: one 1920 x 1080 x 24 screen, the xcb platform.
set -euo pipefail
if ! command -v xvfb-run >/dev/null; then
  echo "end-to-end harness: skipped, xvfb-run is not installed (package xvfb)"
  exit 77
fi
export QT_QPA_PLATFORM=xcb
# A private configuration folder: the run writes the program's settings.
export XDG_CONFIG_HOME="$(mktemp -d)"
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$@"
