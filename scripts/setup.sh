#!/usr/bin/env bash
# Installs every distribution package the project needs. Safe to run again: it installs only what
# is missing.
set -euo pipefail

packages=(
  build-essential g++ cmake ninja-build ccache mold pkg-config
  clang libclang-rt-14-dev clang-16 libclang-rt-16-dev
  nlohmann-json3-dev libasio-dev libcurl4-openssl-dev libsqlite3-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  libzip-dev zlib1g-dev libssl-dev libfmt-dev libutfcpp-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libboost-stacktrace-dev
  libcairo2-dev libjpeg-dev libpng-dev
  fonts-wqy-zenhei xvfb xauth python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
