#!/bin/sh
# Installs the Debian packages that building, running and testing need.
# Does nothing when all of them are present; uses sudo when not root.
set -e

PACKAGES="
  build-essential cmake pkg-config clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libjpeg-dev libpng-dev libgif-dev zlib1g-dev libuemf-dev libjpeg-turbo-progs
  libtag1-dev
  libwebp-dev libheif-dev libtiff-dev qt6-svg-dev libjxl-dev libavif-dev glabels-data webp libheif-examples
  libx11-dev libxdamage-dev
  fonts-dejavu-core fonts-liberation2
  xvfb xauth xdotool xclip imagemagick x11-xserver-utils
  cups printer-driver-cups-pdf poppler-utils
  desktop-file-utils appstream shared-mime-info xdg-utils dpkg-dev fakeroot x11-utils
"

missing=""
for p in $PACKAGES; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  case "$status" in
    *"install ok installed"*) ;;
    *) missing="$missing $p" ;;
  esac
done

[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing
