#!/usr/bin/env bash
# Checks the built Debian packages of Plumeread: the files each holds, its control fields, lintian's
# verdict where lintian is installed, and, from extracted copies, the programs, a C program built with
# pkg-config and with CMake's find_package against libplumeread, and the Python module.
#   check-package.sh [FOLDER]     (default: build/package, which holds the four packages)
set -euo pipefail
cd "$(dirname "$0")/.."

folder="${1:-build/package}"
failures=0
fail() { echo "check-package: $*" >&2; failures=$((failures + 1)); }

# package_of NAME: the one NAME_*.deb in the folder.
package_of() {
  shopt -s nullglob
  local found=("$folder/$1"_*.deb)
  shopt -u nullglob
  [ ${#found[@]} -eq 1 ] || { echo "check-package: expected one $1 package in $folder, found ${#found[@]}" >&2; exit 1; }
  echo "${found[0]}"
}
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)"
libdir="usr/lib/$multiarch"

# check_files DEB ALLOWED_PATTERN EXPECTED...: every expected path is there and nothing else slips in.
check_files() {
  local deb=$1 allowed=$2 listing names unexpected path
  shift 2
  echo "== files in $deb"
  listing="$(dpkg-deb -c "$deb")"
  echo "$listing"
  names="$(sed -E 's/ -> .*//' <<<"$listing" | awk '{print $NF}' | sed -E 's|^\./||; s|/$||')"
  for path in "$@"; do
    grep -qxF "$path" <<<"$names" || fail "missing from $(basename "$deb"): /$path"
  done
  unexpected="$(grep -vE "^$|^($allowed)$|^usr(/lib(/$multiarch)?|/share(/doc|/lintian(/overrides)?)?)?$" <<<"$names" || true)"
  [ -z "$unexpected" ] || fail "unexpected files in $(basename "$deb"): $unexpected"
}

# check_control DEB LIBRARY...: the control fields are filled and Depends names each library.
check_control() {
  local deb=$1 depends field library
  shift
  echo "== control fields of $deb"
  dpkg-deb -f "$deb" Package Source Version Architecture Maintainer Section Priority Depends Recommends
  for field in Maintainer Section Description Depends; do
    [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "the control field $field of $(basename "$deb") is empty"
  done
  depends="$(dpkg-deb -f "$deb" Depends)"
  for library in "$@"; do
    grep -q "$library" <<<"$depends" || fail "Depends of $(basename "$deb") does not name $library: $depends"
  done
}

programs="$(package_of plumeread)"
library="$(package_of libplumeread1)"
development="$(package_of libplumeread-dev)"
python="$(package_of python3-plumeread)"
doc() { echo "usr/share/doc/$1/copyright usr/share/doc/$1/changelog.Debian.gz usr/share/lintian/overrides/$1"; }

# shellcheck disable=SC2046
check_files "$programs" 'usr/bin/plumeread(-cli)?|usr/share/(applications|icons|plumeread|man|bash-completion|doc|lintian)(/.*)?|usr(/bin|/share)?/?' \
  usr/bin/plumeread usr/bin/plumeread-cli usr/share/applications/plumeread.desktop \
  usr/share/icons/hicolor/scalable/apps/plumeread.svg usr/share/plumeread/plumeread.txt \
  usr/share/man/man1/plumeread.1.gz usr/share/man/man1/plumeread-cli.1.gz \
  usr/share/bash-completion/completions/plumeread-cli $(doc plumeread)
check_control "$programs" libc6 libstdc++6 libonig5 libicu libqt6core6 libqt6widgets6 qt6-qpa-plugins
# shellcheck disable=SC2046
check_files "$library" "$libdir/libplumeread\\.so\\.1(\\.[0-9]+)*|usr/share/(doc|lintian)/.*" \
  "$libdir/libplumeread.so.1" $(doc libplumeread1)
check_control "$library" libc6 libstdc++6 libonig5 libicu
[ "$(dpkg-deb --ctrl-tarfile "$library" | tar -xO ./shlibs 2>/dev/null | awk '{print $1, $2, $3}')" = "libplumeread 1 libplumeread1" ] ||
  fail "libplumeread1 has no shlibs entry for libplumeread 1"
# shellcheck disable=SC2046
check_files "$development" "usr/include(/plumeread\\.h)?|$libdir/(libplumeread\\.so|pkgconfig(/plumeread\\.pc)?|cmake(/Plumeread(/.*)?)?)|usr/share/(doc|lintian)/.*" \
  usr/include/plumeread.h "$libdir/libplumeread.so" "$libdir/pkgconfig/plumeread.pc" \
  "$libdir/cmake/Plumeread/PlumereadConfig.cmake" $(doc libplumeread-dev)
check_control "$development" "libplumeread1 (= $(dpkg-deb -f "$library" Version))"
# shellcheck disable=SC2046
check_files "$python" 'usr/lib/python3(/dist-packages(/plumeread(/.*)?)?)?|usr/share/(doc|lintian)/.*' \
  usr/lib/python3/dist-packages/plumeread/__init__.py usr/lib/python3/dist-packages/plumeread/cluster.py \
  usr/lib/python3/dist-packages/plumeread/_plumeread.pyi usr/lib/python3/dist-packages/plumeread/py.typed $(doc python3-plumeread)
check_control "$python" libc6 libstdc++6 libonig5 libicu "python3 (>="
grep -q python3-distributed <<<"$(dpkg-deb -f "$python" Recommends)" || fail "python3-plumeread does not recommend python3-distributed"
python_files="$(dpkg-deb -c "$python")"
grep -qE '/plumeread/_plumeread\.cpython-[0-9]+-[^/]*\.so$' <<<"$python_files" || fail "python3-plumeread lacks its compiled part"
! grep -q __pycache__ <<<"$python_files" || fail "python3-plumeread holds compiled bytecode"

echo "== lintian"
if command -v lintian >/dev/null 2>&1; then
  # Errors fail the check; warnings are shown.
  for deb in "$programs" "$library" "$development" "$python"; do
    lintian --fail-on error --display-info "$deb" || fail "lintian reports errors in $(basename "$deb")"
  done
else
  echo "lintian is not installed: skipped"
fi

echo "== what is inside, from extracted copies"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
for deb in "$programs" "$library" "$development" "$python"; do dpkg-deb -x "$deb" "$root"; done
version="$(dpkg-deb -f "$programs" Version)"
version="${version%-*}"
cli_version="$("$root/usr/bin/plumeread-cli" --version)" || fail "plumeread-cli --version failed"
[ "$cli_version" = "plumeread-cli $version" ] || fail "plumeread-cli --version says '$cli_version', not 'plumeread-cli $version'"
echo "$cli_version"
"$root/usr/bin/plumeread-cli" --encoding=utf8 samples/sample.eml >"$root/sample.txt" || fail "plumeread-cli did not decode samples/sample.eml"
[ -s "$root/sample.txt" ] || fail "plumeread-cli decoded samples/sample.eml to nothing"
window_version="$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/plumeread" --version)" || fail "plumeread --version failed"
[ "$window_version" = "plumeread $version" ] || fail "plumeread --version says '$window_version', not 'plumeread $version'"
echo "$window_version"
bash -n "$root/usr/share/bash-completion/completions/plumeread-cli" || fail "the bash completion does not parse"

# The library exports its functions and nothing of the core.
others="$(nm -D --defined-only "$root/$libdir/libplumeread.so.1" | awk '$2 == "T" || $2 == "D" || $2 == "B" || $2 == "W" {print $3}' | grep -v '^plumeread_' || true)"
[ -z "$others" ] || fail "libplumeread exports more than plumeread_*: $(head -5 <<<"$others")"

# A C program against the extracted library, with the flags pkg-config gives, decodes as plumeread-cli.
cat >"$root/use.c" <<'PROGRAM'
#include <stdio.h>
#include <stdlib.h>
#include <plumeread.h>
int main(int argc, char **argv) {
  FILE *in = fopen(argv[1], "rb");
  static char source[1 << 20];
  size_t length = fread(source, 1, sizeof source, in), n = 0;
  char *result = NULL;
  plumeread_options *options = plumeread_options_new();
  int code = plumeread_options_set(options, "encoding", "utf8");
  (void)argc;
  if (code == PLUMEREAD_OK) code = plumeread_decode(options, source, length, &result, &n);
  if (code != PLUMEREAD_OK) { fprintf(stderr, "%s\n", plumeread_error_text(code)); return 1; }
  fwrite(result, 1, n, stdout);
  plumeread_free(result);
  plumeread_options_free(options);
  fclose(in);
  return 0;
}
PROGRAM
flags="$(PKG_CONFIG_PATH="$root/$libdir/pkgconfig" PKG_CONFIG_SYSROOT_DIR="$root" pkg-config --cflags --libs plumeread)" ||
  fail "pkg-config does not know plumeread"
echo "pkg-config --cflags --libs plumeread: $flags"
# shellcheck disable=SC2086
if cc -std=c99 -Wall -Werror -o "$root/use" "$root/use.c" $flags; then
  LD_LIBRARY_PATH="$root/$libdir" "$root/use" samples/sample.eml >"$root/use.txt" || fail "the C program did not decode samples/sample.eml"
  cmp -s "$root/use.txt" "$root/sample.txt" || fail "the C program's result differs from plumeread-cli's"
else
  fail "a C program does not build with pkg-config's flags"
fi

# The same from CMake: find_package(Plumeread) in the extracted tree.
mkdir -p "$root/cmake-use"
cp "$root/use.c" "$root/cmake-use/use.c"
cat >"$root/cmake-use/CMakeLists.txt" <<'PROJECT'
cmake_minimum_required(VERSION 3.16)
project(use_plumeread C)
find_package(Plumeread 1 REQUIRED)
add_executable(use use.c)
target_link_libraries(use PRIVATE Plumeread::plumeread)
PROJECT
if cmake -S "$root/cmake-use" -B "$root/cmake-use/build" -DCMAKE_PREFIX_PATH="$root/usr" >/dev/null &&
   cmake --build "$root/cmake-use/build" >/dev/null; then
  LD_LIBRARY_PATH="$root/$libdir" "$root/cmake-use/build/use" samples/sample.eml | cmp -s - "$root/sample.txt" ||
    fail "the program built with find_package(Plumeread) decodes differently"
else
  fail "find_package(Plumeread) does not give a program that builds"
fi

# The Python module, for Debian's python3, from the extracted tree.
cp samples/sample.eml "$root/x.eml"
python_result="$(cd "$root" && PYTHONPATH="$root/usr/lib/python3/dist-packages" PYTHONDONTWRITEBYTECODE=1 \
  /usr/bin/python3 -c "import plumeread; print(plumeread.decode(open('x.eml','rb').read()))")" ||
  fail "python3 -c 'import plumeread; print(plumeread.decode(...))' failed"
[ "$python_result" = "$(cat "$root/sample.txt")" ] || fail "the Python module's result differs from plumeread-cli's"
PYTHONPATH="$root/usr/lib/python3/dist-packages" PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -m plumeread.cluster --help >/dev/null ||
  fail "python3 -m plumeread.cluster --help failed"

if [ "$failures" -ne 0 ]; then
  echo "check-package: $failures check(s) failed" >&2
  exit 1
fi
echo "check-package: the four packages in $folder are fine"
