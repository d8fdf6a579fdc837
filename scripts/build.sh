#!/usr/bin/env bash
# Builds the release tree (build/release): the client, the test server, tests and benchmarks.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$root/scripts/setup.sh"
configure_build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLIENT_WERROR=ON
cmake --build "$root/build/release" -j "$jobs"
