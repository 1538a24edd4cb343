#!/usr/bin/env bash
# Sets up, builds and starts the game in the folder that holds its files.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cd build/run
exec ../brakkel "$@"
