#!/usr/bin/env bash
# Installs every package Zolta needs to build, run and test (Debian 12).
# Only what is missing is installed; through sudo when not root.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-qpa-plugins libgl-dev
  qt6-translations-l10n
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev ffmpeg
  libsdl2-dev
  libxcb1-dev
  libtag1-dev
  libsqlite3-dev sqlite3
  libcurl4-openssl-dev
  libssl-dev openssl
  nlohmann-json3-dev
  libcpp-httplib-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-wqy-microhei
  xvfb xauth
  xdotool x11-utils imagemagick trayer mpv
  xdg-utils shared-mime-info desktop-file-utils libglib2.0-bin
  python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
