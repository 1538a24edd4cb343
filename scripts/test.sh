#!/usr/bin/env bash
# Sets up, builds and runs every test; then the robustness run: the tests again under the
# sanitizers, a short soak and short fuzz runs (scripts/robustness.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
(cd build && ctest --output-on-failure -j "$(nproc)" "$@")
./scripts/skipped.sh build  # ctest names the skipped tests; this says why
./scripts/robustness.sh
