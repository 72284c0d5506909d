#!/usr/bin/env python3
"""The archive's search at scale: writes a history folder of many long Chinese messages
(write_search_history), exports it with krvmsg, and reports what the search keeps on disk beside
the messages' text in GBK, then, in headless Chromium with the search page opened from the disk,
for queries of one to ten characters taken from the messages: the bytes of the data files loaded
until the first results show and the time from the query to them (the page open, each query in
a fresh page), and until the first page of results is whole (the count of a query of three
characters or more may still be counted in the background).

Usage: search_scale.py --krvmsg KRVMSG --writer WRITE_SEARCH_HISTORY --work DIR
                       [--messages 10000] [--characters 5000] [--kind words|uniform]
                       [--queries 40] [--keep]
Budgets: at most 300 KB loaded and 300 ms until the first results; on disk at most 2.5 x the
messages' text in GBK.
"""

import argparse
import json
import random
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "krvmsg" / "browser"))
from export_in_browser import LOOPBACK, WebDriver, free_port  # noqa: E402

# Types the query into the page's box as one input event and reports, from inside the page, when
# the first results (or the line that says there are none) show, and when the first page of
# results is whole, with the data files loaded by then.
MEASURE = """
const done = arguments[arguments.length - 1];
const input = document.getElementById('q');
const results = document.getElementById('results');
const status = document.getElementById('status');
const before = krvSearch.loaded.length;
let first = null, firstLoaded = null;
const start = performance.now();
const look = () => {
    const none = status.textContent.startsWith('\\u6ca1\\u6709');
    if (first === null && (results.children.length > 0 || none)) {
        first = performance.now() - start;
        firstLoaded = krvSearch.loaded.slice(before);
    }
    if (first !== null && (none || results.getAttribute('aria-busy') === 'false')) {
        observer.disconnect();
        done({first: first, page: performance.now() - start, status: status.textContent,
              shown: results.children.length, firstLoaded: firstLoaded,
              pageLoaded: krvSearch.loaded.slice(before)});
    }
};
const observer = new MutationObserver(look);
observer.observe(document.body, {childList: true, subtree: true, characterData: true,
                                 attributes: true});
input.value = arguments[0];
input.dispatchEvent(new Event('input'));
"""


def text_of(file):
    """The text of a block's own characters in its search text file, as the page reads it."""
    script = file.read_bytes().decode("gbk")
    own = int(script[script.rindex(",") + 1:script.rindex(")")])
    return json.loads(script[script.rindex(',"') + 1:script.rindex('"') + 1])[:own]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--krvmsg", required=True)
    parser.add_argument("--writer", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--messages", type=int, default=10000)
    parser.add_argument("--characters", type=int, default=5000)
    parser.add_argument("--kind", default="words", choices=("words", "uniform"))
    parser.add_argument("--queries", type=int, default=40)
    parser.add_argument("--keep", action="store_true", help="search the archive exported before")
    parser.add_argument("--chromium", default=shutil.which("chromium"))
    parser.add_argument("--chromedriver", default=shutil.which("chromedriver"))
    args = parser.parse_args()

    work = Path(args.work).resolve() / f"{args.kind}-{args.messages}x{args.characters}"
    history, archive = work / "history", work / "archive"
    if not history.is_dir():
        subprocess.run([args.writer, str(history), str(args.messages), str(args.characters),
                        args.kind], check=True)
    if not args.keep:
        shutil.rmtree(archive, ignore_errors=True)
        started = time.monotonic()
        subprocess.run([args.krvmsg, "export", str(history), str(archive)], check=True,
                       stdout=subprocess.DEVNULL)
        print(f"first export of {args.messages} messages: {time.monotonic() - started:.1f} s")

    texts = sorted((archive / "search" / "t").glob("*.js"))
    gbk = sum(len(text_of(file).encode("gbk", errors="replace")) for file in texts)
    index = sum(f.stat().st_size for f in (archive / "search" / "i").glob("*.js"))
    kept = sum(f.stat().st_size for f in texts)
    whole = index + kept + (archive / "search" / "meta.js").stat().st_size
    print(f"text in GBK: {gbk} bytes; index {index} + texts {kept} = {whole} bytes on disk: "
          f"{whole / gbk:.2f} x (budget 2.5 x)")

    chooser = random.Random(5)
    queries = []
    for n in range(args.queries):
        text = text_of(chooser.choice(texts))
        length = 1 + n % 10
        at = chooser.randrange(0, max(1, len(text) - length))
        queries.append(text[at:at + length])
    queries += ["不存在的词语组合", "xyzzy"]

    profile = work / "profile"
    shutil.rmtree(profile, ignore_errors=True)
    port = free_port()
    chromedriver = subprocess.Popen([args.chromedriver, f"--port={port}",
                                     f"--allowed-ips={LOOPBACK}"], stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, start_new_session=True)
    driver = WebDriver(port)
    rows = []
    try:
        driver.wait_ready(time.monotonic() + 30)
        driver.start(args.chromium, profile)
        driver.call("POST", driver.path("/timeouts"), {"script": 120000})
        for query in queries:
            driver.open((archive / "search.html").as_uri())
            result = driver.run_async(MEASURE, query)
            first_bytes = sum((archive / p).stat().st_size for p in result["firstLoaded"])
            page_bytes = sum((archive / p).stat().st_size for p in result["pageLoaded"])
            rows.append((query, result, first_bytes, page_bytes))
            print(f"{len(query):2} chars {json.dumps(query, ensure_ascii=False):24} "
                  f"{result['status']:28} first results {result['first']:6.0f} ms "
                  f"{first_bytes / 1024:6.1f} KB; {result['shown']:2} results "
                  f"{result['page']:6.0f} ms {page_bytes / 1024:7.1f} KB "
                  f"in {len(result['pageLoaded']):3} files")
    finally:
        driver.quit()
        chromedriver.terminate()
        chromedriver.wait()
    firsts = [r[1]["first"] for r in rows]
    loaded = [r[3] for r in rows]
    print(f"first results: median {statistics.median(firsts):.0f} ms, max {max(firsts):.0f} ms "
          f"(budget 300 ms); loaded for the first page: median "
          f"{statistics.median(loaded) / 1024:.1f} KB, max {max(loaded) / 1024:.1f} KB "
          f"(budget 300 KB)")
    within = all(f <= 300 for f in firsts) and all(b <= 300 * 1024 for b in loaded) and \
        whole <= 2.5 * gbk
    print("budgets met" if within else "BUDGETS NOT MET")
    return 0 if within else 1


if __name__ == "__main__":
    sys.exit(main())
