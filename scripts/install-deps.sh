#!/usr/bin/env bash
# Installs the Debian 12 packages Corvalo needs to build, run and test; with package
# names as arguments, those instead (scripts/fuzz.sh installs its compiler so).
# Idempotent: only packages that are missing are installed. Must run as root
# (or through sudo when it is available).
set -euo pipefail

packages=(
  # toolchain
  g++ cmake pkg-config ccache ninja-build
  # Qt and Unicode
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-l10n-tools libgl-dev libicu-dev
  # hashing of the clipboard contents
  libssl-dev
  # model answers sent compressed
  zlib1g-dev
  # X11 layers
  libxcb1-dev libxcb-keysyms1-dev libxcb-xfixes0-dev libxtst-dev libx11-dev
  # recognition and detectors
  libtesseract-dev tesseract-ocr-eng tesseract-ocr-jpn tesseract-ocr-osd fonts-vlgothic libzxing-dev
  # right-to-left recognition tests, and the command line the accuracy table compares with
  tesseract-ocr-ara tesseract-ocr-heb tesseract-ocr
  libcld2-dev libphonenumber-dev
  # accessibility
  libatspi2.0-dev at-spi2-core dbus-daemon dbus-bin
  # tests and benchmarks (the scripts' probes and peers are Python)
  libgtest-dev libgmock-dev libbenchmark-dev python3
  # the start-up test that runs the program inside valgrind
  valgrind
  # the reference HTTP client the model-answer tests compare with
  curl
  # the headless test desktop and its peers
  xvfb xauth x11-utils xclip xdotool openbox trayer xterm desktop-file-utils
  # the other window managers the windows are checked under
  fluxbox xfwm4 metacity icewm
  # managers that put the frame where the client was asked to be, a tiling one (i3), and
  # ones without _NET_ACTIVE_WINDOW (twm, xmonad's default)
  i3-wm twm herbstluftwm awesome wmaker fvwm xmonad
  # screenshots of the test desktop (import -window root) when a change is looked at
  imagemagick
  # translation
  apertium apertium-eng-spa
  fonts-dejavu-core
  # Korean and Chinese (Simplified and Traditional) texts of the localisations
  fonts-wqy-microhei
)
if [ $# -gt 0 ]; then
  packages=("$@")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
  else
    echo "install-deps: these packages are missing and need root to install: ${missing[*]}" >&2
    exit 1
  fi
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
