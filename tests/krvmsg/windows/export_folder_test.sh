#!/bin/sh
# krvmsg.exe exports into an output folder named in Chinese, run under Wine on a system whose code
# page cannot hold those characters: every step of the export addresses that one folder.
# Usage: export_folder_test.sh KRVMSG_EXE WORK_DIR (under the Wine set up by scripts/wine-env.sh)
. "$(dirname "$0")/common.sh"

printf '<html><title>t</title><img src="msgpic1.jpg"></html>' >"$work/page.htm"
printf 'picture' >"$work/picture.jpg"
wine "$krvmsg" pack -o "$(winepath -w "$work/history/4=abc20050601120000.msg")" \
    --link http://news.example.com/ --page "$(winepath -w "$work/page.htm")" \
    "$(winepath -w "$work/picture.jpg")" || fail "pack"

out="$work/新闻 导出"
for round in first second; do
    wine "$krvmsg" export "$(winepath -w "$work/history")" "$(winepath -w "$out")" ||
        fail "the $round export"
done

for file in index.html category-4.html archive-manifest.txt msgbg.gif search.html search.js \
    search/meta.js search/t/0-0.js; do
    [ -f "$out/$file" ] || fail "no $file in the output folder"
done
folders=$(ls "$out/messages")
[ "$(echo "$folders" | wc -l)" = 1 ] || fail "messages holds: $folders"
for file in index.html krvmsg.htm msgpic1.jpg msgbg.gif; do
    [ -f "$out/messages/$folders/$file" ] || fail "no $file in the message's folder"
done
others=$(ls "$work" | grep -v -x -e history -e page.htm -e picture.jpg -e "新闻 导出" || true)
[ -z "$others" ] || fail "the export wrote elsewhere too: $others"
echo "the export wrote one folder, $out, in every step"
