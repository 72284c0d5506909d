#!/bin/sh
# krvmsg.exe searches for a Chinese text typed on its command line, run under Wine on a system
# whose code page cannot hold those characters: the text arrives whole, and only whole characters
# match. A character that GBK cannot hold is a usage error.
# Usage: search_text_test.sh KRVMSG_EXE WORK_DIR (under the Wine set up by scripts/wine-env.sh)
. "$(dirname "$0")/common.sh"

# 爸小 holds the bytes of 中 across its two characters.
printf '<html>\r\n<title>t</title>\r\n<p>%s</p></html>' \
    "$(printf '病毒预警：冬眠者 爸小' | iconv -f UTF-8 -t GBK)" >"$work/page.htm"
wine "$krvmsg" pack -o "$(winepath -w "$work/history/4=abc20050601120000.msg")" \
    --link http://news.example.com/ --page "$(winepath -w "$work/page.htm")" || fail "pack"

search() {
    status=0
    wine "$krvmsg" search "$(winepath -w "$work/history")" "$1" >"$work/out" 2>"$work/err" ||
        status=$?
    out=$(tr -d '\r' <"$work/out")
}

search 冬眠者
[ "$status" = 0 ] || fail "冬眠者: status $status, $(cat "$work/err")"
expected=$(printf '4\t2005年06月01日 12:00:00\tt\t4=abc20050601120000.msg\thttp://news.example.com/ 病毒预警：冬眠者 爸小')
[ "$out" = "$expected" ] || fail "冬眠者 printed: $out"

search 中
[ "$status" = 1 ] || fail "中: status $status, output $out"

search 冬眠😀
[ "$status" = 2 ] || fail "a character beyond GBK: status $status"
[ -z "$out" ] || fail "a character beyond GBK printed: $out"
grep -q '^krvmsg: .*GBK' "$work/err" || fail "a character beyond GBK: $(cat "$work/err")"
echo "the search found 冬眠者 whole, 中 nowhere, and refused a character beyond GBK"
