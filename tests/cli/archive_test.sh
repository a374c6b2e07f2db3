#!/usr/bin/env bash
# plumeread-cli over many mails as a script sees it: folders and mboxes decoded one result per mail,
# results that match the one-mail decode byte for byte whatever the number of workers, exit codes,
# messages that name the file, atomic results, and resuming with --skip-existing.
set -u
. "$(dirname "$0")/check.sh"
mails=("$data"/*.eml)

# An archive: a Maildir and nested folders of the test mails, and an mbox of the same mails (mboxrd:
# body lines starting with ">*From " get one more '>'), its last mail without a final line break.
in="$work/in"
mkdir -p "$in/Maildir/cur" "$in/Maildir/new" "$in/Maildir/tmp" "$in/nested/deeper"
i=0
for m in "${mails[@]}"; do
  case $((i % 4)) in
    0) cp "$m" "$in/Maildir/cur/$(basename "$m")" ;;
    1) cp "$m" "$in/Maildir/new/$(basename "$m")" ;;
    2) cp "$m" "$in/Maildir/tmp/$(basename "$m")" ;;
    3) cp "$m" "$in/nested/deeper/$(basename "$m")" ;;
  esac
  i=$((i + 1))
done
# A Maildir file that delivery left with the envelope's "From " line at its top: one mail all the same.
{ printf 'From sender@example.jp Mon Jan  1 00:00:00 2024\n'; cat "${mails[0]}"; } >"$in/Maildir/cur/envelope-from:2,S"
mbox_from() {  # mbox_from MAIL... : the mails as one mbox
  local first=1 m
  for m in "$@"; do
    [ $first = 1 ] || printf '\n'
    first=0
    printf 'From sender@example.jp Mon Jan  1 00:00:00 2024\n'
    sed -E 's/^(>*From )/>\1/' "$m"
  done
}
# A mail with lines an mbox must quote, in the middle of the mbox.
printf 'From: a@example.jp\nSubject: quoting\nContent-Type: text/plain; charset=us-ascii\n\nFrom the top\n>From quoted once\nContent-Length: 3\n' >"$work/quoting.eml"
head -c -1 "${mails[-1]}" >"$work/last.eml"   # the last mail without its final line break
mbox_mails=("${mails[@]:0:3}" "$work/quoting.eml" "${mails[@]:3:${#mails[@]}-4}" "$work/last.eml")
mbox_from "${mbox_mails[@]}" >"$in/nested/box.mbox"
check "the mbox ends without a line break" test "$(tail -c 1 "$in/nested/box.mbox" | od -An -tx1 | tr -d ' ')" != "0a"

# Every result equals the one-mail decode of its source.
"$cli" -j 1 -o "$work/out1" "$in" 2>"$work/run1.err"; rc=$?
check "a folder of mails exits 0" test "$rc" -eq 0
check "the summary line counts them" grep -q "^plumeread-cli: $((${#mails[@]} * 2 + 2)) decoded, 0 not mail, 0 errors" "$work/run1.err"
check "no progress line when standard error is not a terminal" test "$(grep -c $'\r' "$work/run1.err")" -eq 0
mismatch=0
for m in $(cd "$in" && find . -type f ! -name box.mbox); do
  "$cli" "$in/$m" >"$work/single.out"
  cmp -s "$work/single.out" "$work/out1/in/$m.txt" || { echo "  differs: $m"; mismatch=1; }
done
check "folder results match the one-mail decode" test "$mismatch" -eq 0
check "a Maildir file with an envelope From line is one mail at its own name" test -f "$work/out1/in/Maildir/cur/envelope-from:2,S.txt"
n=0; mismatch=0
for m in "${mbox_mails[@]}"; do
  n=$((n + 1))
  "$cli" "$m" >"$work/single.out"
  cmp -s "$work/single.out" "$work/out1/in/nested/box.mbox/$(printf '%06d' $n).txt" || { echo "  differs: mail $n ($m)"; mismatch=1; }
done
check "mbox mail N goes to box.mbox/NNNNNN.txt, equal to its one-mail decode" test "$mismatch" -eq 0
check "the mbox has no more results than mails" test "$(ls "$work/out1/in/nested/box.mbox" | wc -l)" -eq "${#mbox_mails[@]}"
check "the mbox quotes From lines" grep -q '^>>From quoted once$' "$in/nested/box.mbox"
check "a >From line of an mbox is unquoted once" grep -q $'^>From quoted once\r$' "$work/out1/in/nested/box.mbox/000004.txt"
check "a From line quoted in an mbox is a body line again" grep -q $'^From the top\r$' "$work/out1/in/nested/box.mbox/000004.txt"

# The number of workers changes nothing.
"$cli" -j 4 -q -o "$work/out4" "$in"; rc=$?
check "-j 4 exits 0" test "$rc" -eq 0
check "-j 1 and -j 4 give byte-identical results" diff -r "$work/out1" "$work/out4"

# The result code applies to every result; several inputs mirror under their own names.
"$cli" -q --encoding utf8 -o "$work/utf8" "$in/nested/box.mbox" "${mails[0]}"; rc=$?
"$cli" --utf8 "${mbox_mails[0]}" >"$work/single.utf8"
check "--encoding utf8 for mbox mails" cmp -s "$work/single.utf8" "$work/utf8/box.mbox/000001.txt"
"$cli" --utf8 "${mails[0]}" >"$work/single.utf8"
check "--encoding utf8 for a named file" cmp -s "$work/single.utf8" "$work/utf8/$(basename "${mails[0]}").txt"

# The results folder inside the input folder is not walked, on the first run or the next.
cp -r "$in" "$work/self"
"$cli" -q -o "$work/self/results" "$work/self"; rc1=$?
"$cli" -o "$work/self/results" "$work/self" 2>"$work/self.err"; rc2=$?
check "results inside the input: both runs exit 0" test "$rc1" -eq 0 -a "$rc2" -eq 0
check "results inside the input are not decoded again" grep -q "^plumeread-cli: $((${#mails[@]} * 2 + 2)) decoded" "$work/self.err"
check "no results of results" test ! -e "$work/self/results/self/results"

# Exit codes: 1 when some inputs are not mail, 2 on I/O errors, named on standard error, the run going on.
"$cli" -o "$work/o-not" "$data/not-a-message.txt" "${mails[0]}" 2>"$work/not.err"; rc=$?
check "a file that is not mail: exit 1" test "$rc" -eq 1
check "a file that is not mail is named" grep -q "'$data/not-a-message.txt' does not look like a mail message" "$work/not.err"
check "the other mail is still decoded" test -s "$work/o-not/$(basename "${mails[0]}").txt"
check "no result for what is not mail" test ! -e "$work/o-not/not-a-message.txt.txt"
check "the summary counts what is not mail" grep -q "1 decoded, 1 not mail, 0 errors" "$work/not.err"
printf 'From x\nSubject: fine\n\nbody\n\nFrom y\nnot a header line at all\n' >"$work/half.mbox"
"$cli" -o "$work/o-half" "$work/half.mbox" 2>"$work/half.err"; rc=$?
check "an mbox mail that is not mail: exit 1, named with its number" \
  bash -c "[ $rc -eq 1 ] && grep -q \"'$work/half.mbox' mail 2 does not look like a mail message\" '$work/half.err'"
ln -s "$work/nowhere.eml" "$work/dangling.eml"
"$cli" -o "$work/o-err" "$work/dangling.eml" "$data/not-a-message.txt" "${mails[0]}" 2>"$work/err.err"; rc=$?
check "an unreadable input: exit 2 (over 1)" test "$rc" -eq 2
check "the unreadable input is named" grep -q "dangling.eml" "$work/err.err"
check "the summary counts the error" grep -q "1 decoded, 1 not mail, 1 error" "$work/err.err"
"$cli" "${mails[0]}" "${mails[1]}" 2>"$work/noout.err"; rc=$?
check "several inputs without -o: exit 2" test "$rc" -eq 2
check "several inputs without -o: says why" grep -q -- "-o" "$work/noout.err"
"$cli" -q -o "$work/o-quiet" "$in" 2>"$work/quiet.err"
check "-q: nothing on standard error when all is well" test ! -s "$work/quiet.err"

# Results are atomic: a result that cannot be written leaves nothing half-written beside it.
mkdir -p "$work/o-atomic/$(basename "${mails[0]}").txt"   # a folder where the result should go
"$cli" -o "$work/o-atomic" "${mails[0]}" "${mails[1]}" 2>"$work/atomic.err"; rc=$?
check "a result that cannot be written: exit 2" test "$rc" -eq 2
check "the failed result is named" grep -q "$(basename "${mails[0]}").txt" "$work/atomic.err"
check "no temporary file is left" test "$(find "$work/o-atomic" -name '.*tmp*' | wc -l)" -eq 0
"$cli" "${mails[1]}" >"$work/single.out"
check "the other result is whole" cmp -s "$work/o-atomic/$(basename "${mails[1]}").txt" "$work/single.out"

# --skip-existing: a resumed run decodes only what has no result, an older one or an empty one (what a
# power loss leaves of a result that never reached the disk).
cp -r "$work/out1" "$work/resume"
victim=$(cd "$work/resume/in" && find . -type f -name '*.txt' ! -path '*box.mbox*' | head -n 1 | cut -c3-)
rm "$work/resume/in/$victim"
touch -d '2000-01-01' "$work/resume/in/nested/box.mbox/000002.txt"
touch -d '2001-01-01' "$in/nested/box.mbox"
echo "stale" >"$work/resume/in/nested/box.mbox/000003.txt"
touch -d '2002-01-01' "$work/resume/in/nested/box.mbox/000003.txt"
: >"$work/resume/in/nested/box.mbox/000004.txt"
total=$((${#mails[@]} * 2 + 2))
"$cli" --skip-existing -j 2 -o "$work/resume" "$in" 2>"$work/resume.err"; rc=$?
check "--skip-existing exits 0" test "$rc" -eq 0
check "--skip-existing decodes the missing, the older and the empty result only" \
  grep -q "^plumeread-cli: 3 decoded, 0 not mail, 0 errors, $((total - 3)) skipped as done" "$work/resume.err"
check "--skip-existing leaves a newer result as it is" grep -q "^stale" "$work/resume/in/nested/box.mbox/000003.txt"
rm "$work/resume/in/nested/box.mbox/000003.txt"
"$cli" -q --skip-existing -o "$work/resume" "$in"
check "resumed results equal a full run" diff -r "$work/out1" "$work/resume"

# One input without -o is the one-mail decode, even an mbox (see cli_test.sh for the rest).
"$cli" "$in/nested/box.mbox" >"$work/whole.out" 2>/dev/null; rc=$?
check "one mbox without -o is decoded as one source, exit 0" test "$rc" -eq 0 -a -s "$work/whole.out"

[ "$failures" -eq 0 ] && echo "all passed" || { echo "$failures failed"; exit 1; }
