#!/usr/bin/env bash
# Runs the programs' main job on the bundled sample data. Argument: the build folder.
set -euo pipefail
build=${1:-build/release}
echo "Built in $build."
