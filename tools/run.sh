#!/usr/bin/env bash
# Starts the built program when there is a desktop to show it on.
set -euo pipefail
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "Ardelon needs a desktop: no display was found (DISPLAY and WAYLAND_DISPLAY are unset)." >&2
  exit 1
fi
exec "$1"
