#!/usr/bin/env bash
# Installs what building, running and testing Tavik needs: Debian packages, then the page's npm packages.
# Quick when everything is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

DEBIAN_PACKAGES=(
  # host build
  g++ cmake ninja-build pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev brotli nlohmann-json3-dev libcurl4-openssl-dev libsecret-1-dev
  libegl-dev libgles-dev libgtest-dev clang-format clang-tidy
  # running and testing the desktop program; every text of the program is Traditional Chinese
  fonts-noto-cjk xvfb xauth x11-utils dbus-x11 gnome-keyring libgl1-mesa-dri python3
  # pictures of the real window (import): the board test's artifact and the README picture
  imagemagick
  # real pointer and key input for the desktop gesture test
  xdotool
  # the web view's audio recorder (MP4 with AAC) and the spoken sample of the voice tests
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav espeak-ng
  # page tests
  chromium
)

missing=()
for pkg in "${DEBIAN_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
if ((${#missing[@]})); then
  echo "[install] Debian packages: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! command -v node >/dev/null || [ "$(node -p 'process.versions.node.split(".")[0]')" -lt 20 ]; then
  echo "[install] Node.js 20 or newer is needed (found: $(node --version 2>/dev/null || echo none))." >&2
  exit 1
fi

# npm ci only when the lock file changed since the last install.
stamp=node_modules/.tavik-lock-hash
want=$(sha256sum package-lock.json | cut -d' ' -f1)
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$want" ]; then
  echo "[install] npm packages"
  if [ -d node_modules ]; then
    # Keeps what is there (other processes may be using it) and brings it in line with the lock file.
    ONNXRUNTIME_NODE_INSTALL=skip npm install --no-audit --no-fund
  else
    ONNXRUNTIME_NODE_INSTALL=skip npm ci --no-audit --no-fund
  fi
  echo "$want" > "$stamp"
fi
