#!/usr/bin/env bash
# Installs the Debian packages that building, testing, packaging and running Tavrelo need.
# Idempotent: apt-get runs only when a package is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config git
  libxml2-dev
  libgtest-dev libgmock-dev
  libbenchmark-dev
  libcli11-dev
  nlohmann-json3-dev
  libsqlite3-dev libpq-dev postgresql
  qt6-base-dev qt6-translations-l10n
  # The archive overview's turnover chart. Qt Charts' CMake package needs Qt's OpenGL one, which
  # Debian's qt6-charts-dev does not pull in.
  qt6-charts-dev libqt6opengl6-dev
  xvfb xauth
  fonts-dejavu-core fonts-liberation
  locales
  clang libclang-rt-14-dev
  clang-format
  # Noto Sans Mono is a monospace font that Qt does not report as fixed-pitch: with it installed
  # the tests prove that the tape font never depends on what happens to be installed.
  fonts-noto-mono
  # The package: man pages from --help, cpack's dependency scan, checks of the desktop entry,
  # and scripts/icons.sh's rendering of the icon.
  help2man dpkg-dev file desktop-file-utils librsvg2-bin
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi

if ((${#missing[@]} > 0)); then
  echo "setup: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The tests prove that number conversion ignores a locale whose decimal separator is a comma.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  echo "setup: generating the de_DE.UTF-8 locale" >&2
  "${sudo[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
