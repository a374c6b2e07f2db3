#!/bin/sh
# The tool linked with its own ICU and C++ runtime must not load their shared libraries after all
# (a change in how the core names ICU could bring them back unnoticed, and the start-up cost with them).
# Usage: loaded_libraries_test.sh PLUMEREAD_CLI
set -eu
cli=$1
loaded=$(ldd "$cli")
unwanted=$(printf '%s\n' "$loaded" | grep -E 'lib(icu[a-z]*|stdc\+\+|gcc_s)\.so' || true)
if [ -n "$unwanted" ]; then
  printf 'plumeread-cli still loads:\n%s\n' "$unwanted" >&2
  exit 1
fi
# The list itself must be real: the C library is always there.
printf '%s\n' "$loaded" | grep -q 'libc\.so' || { echo "ldd listed no C library for $cli" >&2; exit 1; }
echo "plumeread-cli loads: $(printf '%s\n' "$loaded" | awk '{ print $1 }' | tr '\n' ' ')"
