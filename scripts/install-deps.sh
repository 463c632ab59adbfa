#!/bin/sh
# Installs the Debian packages the build and the tests need, only those that are missing.
# (desktop-file-utils and shared-mime-info: the test of the installation validates the desktop
# entry and opens a project through the desktop's database of types and applications.)
# Runs apt-get update once, and only when something has to be installed.
#   install-deps.sh        the packages of the build and the tests
#   install-deps.sh fuzz   those and the packages of the fuzz build (clang and libFuzzer's runtime)
set -eu

PACKAGES="cmake ninja-build g++ ccache pkg-config make
qt6-base-dev qt6-multimedia-dev libqt6opengl6-dev
libsqlite3-dev sqlite3 libxml2-dev libxml2-utils
libgtest-dev libgmock-dev googletest libbenchmark-dev
dbus dbus-bin libglib2.0-bin fonts-dejavu-core
qt6-translations-l10n poppler-utils tzdata
desktop-file-utils shared-mime-info"

# The fuzz build (make fuzz): Debian 12's clang and its runtime libraries (libFuzzer, the sanitizers).
if [ "${1:-}" = "fuzz" ]; then
    PACKAGES="$PACKAGES clang libclang-rt-14-dev"
fi

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
