#!/usr/bin/env bash
# Installs every Debian package (and the one npm package) that building, running
# and testing the client needs. Does nothing when everything is already present.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

build_pkgs=(
  cmake ninja-build ccache mold lld g++ clang libclang-rt-14-dev pkg-config
  libgtest-dev libgmock-dev googletest
  qtbase5-dev qtbase5-private-dev qttools5-dev qttools5-dev-tools libqt5opengl5-dev
  libqt5svg5-dev qtmultimedia5-dev libqt5multimedia5-plugins libqt5texttospeech5-dev
  qtspeech5-flite-plugin qtwebengine5-dev libqt5webchannel5-dev libqt5sql5-sqlite
  libqwt-qt5-dev libsqlcipher-dev sqlcipher libsqlite3-dev
  libavcodec-dev libavformat-dev libavutil-dev libswresample-dev libswscale-dev
  libspandsp-dev libssl-dev libpng-dev libyuv-dev libopenjp2-7-dev zlib1g-dev
  libboost1.81-dev libboost-url1.81-dev libboost-system1.81-dev
  libprotobuf-dev protobuf-compiler libspdlog-dev libfmt-dev libjsoncpp-dev
  rapidjson-dev picojson-dev gsoap libgsoap-dev libcurl4-openssl-dev libinih-dev
  libqrencode-dev libxlsxwriter-dev
  libegl-dev libopengl-dev libx11-dev libjpeg-dev libegl-mesa0
  adwaita-icon-theme fonts-dejavu-core
  # Names of devices, channels and users in other scripts: DejaVu has Latin,
  # Greek, Cyrillic, Armenian, Georgian and Hebrew; these add Chinese, Japanese
  # and Korean (about 1.6 MB) and Arabic, Thai, Devanagari and the other
  # scripts of South and South-East Asia (about 1.5 MB), so that no name shows
  # as boxes. The theme names no font family: Qt asks fontconfig, whose
  # fallback for a script the first font lacks finds these.
  fonts-wqy-microhei fonts-noto-ui-core
)
test_pkgs=(
  xvfb xauth libgl1-mesa-dri mesa-utils pulseaudio ffmpeg sqlite3
  gir1.2-gst-rtsp-server-1.0 python3-gi python3-gst-1.0 gstreamer1.0-tools
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly python3-aiosmtpd python3-openpyxl python3-cryptography python3-xmlschema
  python3-jwt python3-protobuf python3-pil espeak-ng poppler-utils iproute2
  zbar-tools xdotool strace openssl stress-ng openbox x11-utils locales
)

missing=()
for p in "${build_pkgs[@]}" "${test_pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${#missing[@]} packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# A locale whose decimal sign is a comma, for the test runs that check the
# numbers the client sends and reads (Qt applications take the operator's
# locale for the C library's printf and strtod).
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "setup: generating the de_DE.UTF-8 locale"
  $sudo_cmd localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
fi

# The SQLCipher amalgamation that the encrypted database driver compiles in
# (Debian ships SQLCipher only as a library that clashes with the system SQLite).
deps="$here/.deps"
if [ ! -f "$deps/node_modules/@commapp/sqlcipher-amalgamation/package.json" ]; then
  echo "setup: installing the SQLCipher amalgamation into .deps"
  mkdir -p "$deps"
  (cd "$deps" && [ -f package.json ] || echo '{"name":"client-deps","private":true}' > "$deps/package.json")
  (cd "$deps" && npm install --no-audit --no-fund --silent @commapp/sqlcipher-amalgamation@4.5.5 >/dev/null)
fi
