#!/bin/sh
# Installs the Debian packages the build and the tests need, when they are
# missing. Without the right to install, says which ones in one line and fails.
# `ensure-deps.sh docs` also wants Doxygen, which only `make docs` needs.
set -u
need=""
optional=""
[ "${1:-}" = docs ] && optional="doxygen"
has() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
for pkg in g++ cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev libncurses-dev \
           tmux pkg-config libutf8proc-dev clang libclang-rt-14-dev clang-format clang-tidy \
           xvfb xdotool xclip kitty xterm $optional; do
  has "$pkg" || need="$need $pkg"
done
[ -z "$need" ] && exit 0
if [ "$(id -u)" = 0 ]; then
  apt_get="apt-get"
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  apt_get="sudo apt-get"
else
  echo "missing packages (install them with apt-get):$need" >&2
  exit 1
fi
echo "installing:$need"
export DEBIAN_FRONTEND=noninteractive
$apt_get update -qq >/dev/null && $apt_get install -y -qq $need >/dev/null || {
  echo "could not install:$need" >&2
  exit 1
}
