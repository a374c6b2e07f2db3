# What the command-line tool's shell tests share: their arguments, a scratch folder, and check NAME
# CONDITION..., which reports one condition and counts the failures. Sourced, not run.
cli="$1"
data="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # check NAME CONDITION...
  local name="$1"; shift
  if "$@"; then echo "ok   $name"; else echo "FAIL $name"; failures=$((failures + 1)); fi
}
