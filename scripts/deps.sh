#!/usr/bin/env bash
# Installs the Debian packages the project needs when any is missing.
# Usage: scripts/deps.sh [extra-package ...]
set -euo pipefail

PKGS=(
  cmake ninja-build g++ clang clang-tidy clang-format pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev libpcre2-dev nlohmann-json3-dev libmimalloc-dev
  libmariadb-dev mariadb-server-core mariadb-client-core
  qt6-base-dev qt6-svg-dev libgl-dev libgraphviz-dev
  php-cli php-parser
  php-curl php-gmp php-intl php-mbstring php-mysql php-soap php-sqlite3 php-xml php-zip
  "$@"
)

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}" >&2
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
