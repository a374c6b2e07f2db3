#!/usr/bin/env bash
# plumeread-cli as a script sees it: exit codes, output forms, atomic -o, messages that name the file.
set -u
. "$(dirname "$0")/check.sh"

# Decoded to standard output: Shift_JIS with CR LF, ending in one CR LF.
"$cli" "$data/iso-2022-jp-7bit.eml" >"$work/out.sjis"; rc=$?
check "decodes with exit 0" test "$rc" -eq 0
tail4=$(tail -c 4 "$work/out.sjis" | od -An -tx1 | tr -d ' \n')
check "ends with one CR LF" test "${tail4:4:4}" = "0d0a" -a "$tail4" != "0d0a0d0a"
check "every LF follows a CR" test "$(grep -c $'[^\r]$' "$work/out.sjis")" -eq 0
check "is Shift_JIS" bash -c "iconv -f CP932 -t UTF-8 '$work/out.sjis' | grep -q '会議のお知らせ'"

# --utf8 and standard input.
"$cli" --utf8 - <"$data/iso-2022-jp-7bit.eml" >"$work/out.utf8"; rc=$?
check "reads standard input" test "$rc" -eq 0
check "--utf8 matches the expected text" cmp -s "$work/out.utf8" "$data/iso-2022-jp-7bit.expected"

# --paste and the options.
"$cli" --paste --utf8 "$data/pasted-broken-header.txt" >"$work/paste.utf8"
check "--paste repairs the header" cmp -s "$work/paste.utf8" "$data/pasted-broken-header.expected"
"$cli" --paste --utf8 --at-correction=off "$data/pasted-broken-header.txt" >"$work/paste-off.utf8"
check "--at-correction=off keeps the full-width at" grep -q '＠' "$work/paste-off.utf8"
"$cli" --utf8 --hide-file-code=off "$data/multipart-attachment.eml" >"$work/shown.utf8"
check "--hide-file-code=off keeps attachments" cmp -s "$work/shown.utf8" "$data/multipart-attachment.hide-off.expected"

# --charset: text bodies and raw header text in the chosen code, whatever the labels say.
"$cli" --utf8 --charset=euc-jp "$data/lying-charset-label.eml" >"$work/euc.utf8"
check "--charset=euc-jp reads past the label" cmp -s "$work/euc.utf8" "$data/lying-charset-label.euc-jp.expected"
"$cli" --utf8 --charset=auto "$data/lying-charset-label.eml" >"$work/auto.utf8"
check "--charset=auto follows the label" cmp -s "$work/auto.utf8" "$data/lying-charset-label.expected"
"$cli" --utf8 --charset=shift_jis "$data/raw-utf8-header.eml" >"$work/sjis.utf8"
check "--charset=shift_jis reads raw header text as Shift_JIS" cmp -s "$work/sjis.utf8" "$data/raw-utf8-header.shift-jis.expected"
"$cli" --charset=latin1 "$data/lying-charset-label.eml" >/dev/null 2>&1; rc=$?
check "an unknown --charset exits 2" test "$rc" -eq 2

# Not a message: exit 1, a message on standard error, nothing on standard output.
"$cli" "$data/not-a-message.txt" >"$work/none.out" 2>"$work/none.err"; rc=$?
check "not a message exits 1" test "$rc" -eq 1
check "not a message writes nothing" test ! -s "$work/none.out"
check "not a message says so" grep -q "does not look like a mail message" "$work/none.err"

# Usage and I/O errors: exit 2 with the file named.
"$cli" "$work/missing.eml" 2>"$work/missing.err"; rc=$?
check "missing file exits 2" test "$rc" -eq 2
check "missing file is named" grep -q "missing.eml" "$work/missing.err"
"$cli" "$work" 2>"$work/dir.err"; rc=$?
check "a folder exits 2" test "$rc" -eq 2
"$cli" --hide-file-code=maybe "$data/utf-7.eml" 2>/dev/null; rc=$?
check "bad option value exits 2" test "$rc" -eq 2
"$cli" 2>/dev/null; rc=$?
check "no input exits 2" test "$rc" -eq 2
"$cli" --version | grep -q "1.8"; check "--version names 1.8" test $? -eq 0
"$cli" --help | grep -q -- "--hide-file-code"; check "--help lists the options" test $? -eq 0

# -o writes atomically: a failed write leaves an existing file as it was.
"$cli" -o "$work/result.txt" "$data/utf-7.eml"; rc=$?
check "-o writes the file" test "$rc" -eq 0 -a -s "$work/result.txt"
echo "keep me" >"$work/existing.txt"
mkdir "$work/ro" && echo "old" >"$work/ro/target.txt" && chmod 555 "$work/ro"
if [ "$(id -u)" -ne 0 ]; then
  "$cli" -o "$work/ro/target.txt" "$data/utf-7.eml" 2>"$work/ro.err"; rc=$?
  check "unwritable folder exits 2" test "$rc" -eq 2
  check "existing file kept" test "$(cat "$work/ro/target.txt")" = "old"
  check "no temporary file left" test "$(ls -A "$work/ro" | wc -l)" -eq 1
fi
"$cli" -o "$work/nodir/x.txt" "$data/utf-7.eml" 2>"$work/nodir.err"; rc=$?
check "missing output folder exits 2" test "$rc" -eq 2
check "missing output folder is named" grep -q "nodir/x.txt" "$work/nodir.err"
chmod 755 "$work/ro"

[ "$failures" -eq 0 ] && echo "all passed" || { echo "$failures failed"; exit 1; }
