#!/usr/bin/env bash
# Installs what is needed, builds Orvelle and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=build bash scripts/build.sh
exec ./build/src/cli/orvelle-fit --help
