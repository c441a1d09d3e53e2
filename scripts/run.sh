#!/usr/bin/env bash
# Installs what is needed, builds Orvelle and starts its window. The window runs in share/, where
# it finds its sound and its help documents; the help library lies next to the executable.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=build bash scripts/build.sh
cd share && exec ../build/src/app/orvelle
