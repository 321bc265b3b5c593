#!/usr/bin/env bash
# Installs what the build needs on a Debian machine, when it is missing. Sourced by ./play and ./test.
set -euo pipefail

TOVREN_PACKAGES=(
  build-essential cmake ninja-build pkg-config lld
  libsdl2-dev libbullet-dev libimgui-dev libstb-dev nlohmann-json3-dev libsqlite3-dev
  libepoxy-dev libglm-dev libpng-dev libssl-dev fonts-dejavu-core libgl1-mesa-dri libegl1
  xvfb xauth libgtest-dev libgmock-dev libbenchmark-dev python3
)

# Only the reports under tools/ (tools/ads_session.py) need these; they install them themselves.
TOVREN_REPORT_PACKAGES=(python3-matplotlib)

tovren_missing_packages() {
  local missing=()
  for p in "${@:-${TOVREN_PACKAGES[@]}}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  echo "${missing[@]:-}"
}

tovren_install_dependencies() {
  local missing
  missing=$(tovren_missing_packages "$@")
  [ -z "$missing" ] && return 0
  echo "tovren: installing missing packages: $missing" >&2
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "tovren: need root or sudo to install: $missing" >&2; exit 1; }
    sudo="sudo"
  fi
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  # shellcheck disable=SC2086
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
}

tovren_install_report_dependencies() { tovren_install_dependencies "${TOVREN_REPORT_PACKAGES[@]}"; }

tovren_build() {
  local preset=$1; shift
  if [ ! -f "build/$preset/build.ninja" ]; then
    cmake --preset "$preset" >/dev/null
  fi
  cmake --build --preset "$preset" "$@"
}
