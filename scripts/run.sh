#!/usr/bin/env bash
# Installs, builds and starts the player; an optional argument names a file to add and play.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec build/Zolta "$@"
