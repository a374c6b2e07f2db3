#!/usr/bin/env bash
# Checks a built Debian package of Plumeread: the files it holds, its control fields, lintian's
# verdict where lintian is installed, and the programs inside, run from an extracted copy.
#   check-package.sh [PACKAGE.deb]     (default: the one in build/package)
set -euo pipefail
cd "$(dirname "$0")/.."

deb="${1:-}"
if [ -z "$deb" ]; then
  shopt -s nullglob
  found=(build/package/plumeread_*.deb)
  [ ${#found[@]} -eq 1 ] || { echo "check-package: expected one package in build/package, found ${#found[@]}" >&2; exit 1; }
  deb="${found[0]}"
fi
failures=0
fail() { echo "check-package: $*" >&2; failures=$((failures + 1)); }

echo "== files in $deb"
listing="$(dpkg-deb -c "$deb")"
echo "$listing"
expected=(
  usr/bin/plumeread
  usr/bin/plumeread-cli
  usr/share/applications/plumeread.desktop
  usr/share/icons/hicolor/scalable/apps/plumeread.svg
  usr/share/plumeread/plumeread.txt
  usr/share/man/man1/plumeread.1.gz
  usr/share/man/man1/plumeread-cli.1.gz
  usr/share/bash-completion/completions/plumeread-cli
  usr/share/doc/plumeread/copyright
  usr/share/doc/plumeread/changelog.Debian.gz
  usr/share/lintian/overrides/plumeread
)
names="$(awk '{print $NF}' <<<"$listing" | sed 's|^\./||')"
for path in "${expected[@]}"; do
  grep -qxF "$path" <<<"$names" || fail "missing from the package: /$path"
done
# Nothing of the build or the tests may slip in.
unexpected="$(grep -vE '^$|^(usr/bin/plumeread(-cli)?|usr/share/(applications|icons|plumeread|man|bash-completion|doc|lintian)(/.*)?|usr(/bin|/share)?/?)$' <<<"$names" || true)"
[ -z "$unexpected" ] || fail "unexpected files in the package: $unexpected"

echo "== control fields"
dpkg-deb -f "$deb" Package Version Architecture Maintainer Section Priority Depends Recommends
for field in Maintainer Section Description Depends; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "the control field $field is empty"
done
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libc6 libstdc++6 libonig5 libicu libqt6core6 libqt6widgets6 qt6-qpa-plugins; do
  grep -q "$library" <<<"$depends" || fail "Depends does not name $library: $depends"
done

echo "== lintian"
if command -v lintian >/dev/null 2>&1; then
  # Errors fail the check; warnings are shown.
  lintian --fail-on error --display-info "$deb" || fail "lintian reports errors"
else
  echo "lintian is not installed: skipped"
fi

echo "== the programs inside"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
version="$(dpkg-deb -f "$deb" Version)"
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

if [ "$failures" -ne 0 ]; then
  echo "check-package: $failures check(s) failed" >&2
  exit 1
fi
echo "check-package: $deb is fine"
