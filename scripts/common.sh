# Shared by ./run, ./test and ./bench: the Debian packages the program needs and the build.
# shellcheck shell=bash

HV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

HV_RUN_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils
  libsodium-dev libqrencode-dev libssl-dev xdg-utils fonts-dejavu-core
  libxml2-dev
)
HV_TEST_PACKAGES=(googletest libgtest-dev libgmock-dev firebird3.0-server xvfb xauth
                  cups printer-driver-cups-pdf poppler-utils zbar-tools libxml2-utils
                  python3 python3-cryptography python3-lxml xmlsec1 openssl)

hv_as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs only what is missing, so a second start does not touch apt at all.
hv_install_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Instalowanie pakietów: ${missing[*]}" >&2
  hv_as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq || return 1
  hv_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2 || return 1
}

# hv_build DIR BUILD_TYPE [extra cmake args]
hv_build() {
  local dir=$1 type=$2; shift 2
  local gen=()
  command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$HV_ROOT" -B "$dir" "${gen[@]}" -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null || return 1
  else
    cmake -S "$HV_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null || return 1
  fi
  cmake --build "$dir" -j"$(nproc)"
}

# The data folder, as the program computes it.
hv_data_dir() {
  if [ -n "${HALVORA2_DATA_DIR:-}" ]; then
    echo "${HALVORA2_DATA_DIR%/}"
  else
    echo "${XDG_DATA_HOME:-$HOME/.local/share}/Quelvo/HV2C"
  fi
}

# The print tests' CUPS scheduler with its queue "PDF" (cups-pdf writes each
# job as a PDF file). A scheduler that already runs is used; otherwise one is
# started in the foreground as our child, its pid in HV_CUPSD_PID for
# hv_stop_cups. The queue is added when missing.
HV_CUPSD_PID=""
hv_cups_up() { lpstat -r 2>/dev/null | grep -q "scheduler is running"; }
hv_start_cups() {
  if ! hv_cups_up; then
    if [ "$(id -u)" = 0 ]; then
      /usr/sbin/cupsd -f >/dev/null 2>&1 &
    else
      sudo /usr/sbin/cupsd -f >/dev/null 2>&1 &
    fi
    HV_CUPSD_PID=$!
    for _ in $(seq 100); do hv_cups_up && break; sleep 0.1; done
  fi
  if hv_cups_up && ! lpstat -p PDF >/dev/null 2>&1; then
    hv_as_root lpadmin -p PDF -E -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null \
      || echo "Nie można dodać kolejki wydruku PDF." >&2
  fi
}
hv_stop_cups() {
  [ -n "$HV_CUPSD_PID" ] || return 0
  hv_as_root kill -TERM "$HV_CUPSD_PID" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$HV_CUPSD_PID" 2>/dev/null || break; sleep 0.1; done
  HV_CUPSD_PID=""
}
