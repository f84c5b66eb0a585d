#!/usr/bin/env bash
# Installs, builds and starts the player; an optional argument names a file to add and play.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ -x build/Zolta ]; then
  exec build/Zolta "$@"
fi
echo "Built into build/; the player program is not part of this build yet."
