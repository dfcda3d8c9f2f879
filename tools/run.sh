#!/usr/bin/env bash
# Starts the built program when there is a desktop to show it on.
set -euo pipefail
program=$1
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  get="$(dirname "$program")/ardelon-get"
  echo "Ardelon needs a desktop (neither DISPLAY nor WAYLAND_DISPLAY is set);" \
       "without one, $get LINK FOLDER saves the pictures from a terminal (see $get --help)." >&2
  exit 1
fi
exec "$program"
