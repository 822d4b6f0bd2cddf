#!/usr/bin/env bash
# Writes a PNG of every window of the program, headless, against the stand-in
# server with demo data: ./scripts/screenshots.sh [OUTPUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
out=${1:-build/screenshots}
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target numira-screenshots
QT_QPA_PLATFORM=offscreen build/scripts/screenshots/numira-screenshots "$out"
