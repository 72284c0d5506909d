#!/usr/bin/env python3
"""Exports a small history folder with krvmsg and looks at the archive in headless Chromium,
through chromedriver's WebDriver HTTP interface on the loopback address: what a user sees on the
index, a category page and message pages, that a hostile message runs nothing and reaches
no network: not in its frame, not opened by itself, and (for its references) not even with the
archived page's own content policy taken away; and that the search page finds messages as the user
types, and says so when its index is damaged. The search page is also photographed in Firefox,
where it is installed.

Usage: export_in_browser.py --krvmsg KRVMSG --pictures DIR --work DIR
                            [--chromium PATH] [--chromedriver PATH] [--firefox PATH]
Screenshots of the pages are saved in the work folder. Exits 0 when every check passes, 1 when
one fails, 77 when no browser is installed (CTest reports the test as skipped).
"""

import argparse
import base64
import http.server
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time
import urllib.error
import urllib.parse
import urllib.request
import zlib
from pathlib import Path

LOOPBACK = "127.0.0.1"
SKIPPED = 77

# The texts as the window shows them (UTF-8 here; GBK in the message files).
VIRUS_ALERTS = "病毒预警"
EMPTY_CATEGORY = "新书上市"
NEW_TITLE = "病毒预警：新型蠕虫传播"
OLD_TITLE = "旧病毒通告"
WRONG_CHARSET_TITLE = "声明了错误字符集的中文页面"
HOSTILE_TITLE = "<script>document.title='TITLE-RAN'</script> & \"quotes\""
# Text of the hostile page that reads as markup and script.
HOSTILE_TEXT = "<img src=x onerror=\"document.title='EXCERPT-RAN'\"> javascript:document.title='JS'"
# Messages enough for more than one page of results.
BOOKS = 25
BOOK_WORD = "电子书"
REFERENCES_TITLE = "引用外部文件的消息"


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)
    print(f"ok: {what}")


class Beacon(http.server.BaseHTTPRequestHandler):
    """A server on the loopback address that a hostile page tries to reach; it counts requests."""

    requests = []

    def do_GET(self):  # noqa: N802 (the handler's name is fixed)
        Beacon.requests.append(self.path)
        self.send_response(204)
        self.end_headers()

    def log_message(self, *args):
        pass


def free_port():
    with socket.socket() as s:
        s.bind((LOOPBACK, 0))
        return s.getsockname()[1]


def write_history(args, work, beacon_port):
    """Packs the messages of the history folder with krvmsg itself."""
    history = work / "history"
    pages = work / "pages"
    for folder in (history, pages):
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
    pictures = Path(args.pictures)

    def pack(name, link, page, picture_files):
        page_file = pages / (name + ".htm")
        page_file.write_bytes(page)
        subprocess.run([args.krvmsg, "pack", "-o", str(history / name), "--link", link,
                        "--page", str(page_file)] + [str(pictures / p) for p in picture_files],
                       check=True, timeout=60)

    # No charset declared: the bytes are GBK all the same.
    pack("4=abc20050601120000.msg", "http://news.example.com/4/new",
         ("<html>\r\n<head>\r\n<title>" + NEW_TITLE + "</title>\r\n</head>\r\n"
          "<body background=\"msgbg.gif\">\r\n<h3 id=\"headline\">" + NEW_TITLE + "</h3>\r\n"
          "<p><img id=\"first\" src=\"msgpic1.jpg\"> <img id=\"second\" src=\"msgpic2.jpg\">"
          "</p>\r\n</body>\r\n</html>\r\n").encode("gbk"),
         ["warning.jpg", "landscape.jpg"])
    pack("4=abc20040101080000.msg", "ftp://files.example.com/old",
         ("<html><head><meta charset=\"utf-8\">\r\n<title>" + OLD_TITLE + "</title>\r\n</head>"
          "<body><h3 id=\"headline\">" + OLD_TITLE + "</h3></body></html>").encode("gbk"), [])
    # Pages that declare UTF-8 while their bytes are GBK, as some clients wrote them.
    pack("4=abc20040101080000x.msg", "mailto:editor@example.com",
         ("<!DOCTYPE html>\r\n<html><head>"
          "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
          "<title>" + WRONG_CHARSET_TITLE + "</title>\r\n</head>"
          "<body><h3 id=\"headline\">" + WRONG_CHARSET_TITLE + "</h3>"
          "<img src=\"msgpic1.jpg\"></body></html>")
         .encode("gbk"), ["bookcover.jpg"])
    beacon = f"http://{LOOPBACK}:{beacon_port}"
    hostile = (
        "<html><head>\r\n<title>" + HOSTILE_TITLE + "</title>\r\n"
        f"<link rel=\"stylesheet\" href=\"{beacon}/style.css\">\r\n"
        f"<meta http-equiv=\"refresh\" content=\"0; url={beacon}/refresh\">\r\n"
        "<script>document.title = 'SCRIPT-RAN'; top.document.title = 'SCRIPT-RAN';"
        "document.write('<p id=marker>script ran</p>');</script>\r\n</head>\r\n"
        "<body>\r\n<h3 id=\"headline\">危险</h3>\r\n"
        "<p>" + HOSTILE_TEXT.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;") +
        "</p>\r\n"
        "<img id=\"broken\" src=\"missing.png\" onerror=\"document.title='ONERROR-RAN';"
        "top.document.title='ONERROR-RAN'\">\r\n"
        f"<img id=\"remote\" src=\"{beacon}/picture.png\">\r\n"
        "<a id=\"js\" href=\"javascript:document.title='JSLINK-RAN';"
        "top.document.title='JSLINK-RAN'\">click</a>\r\n"
        "<a id=\"up\" href=\"../../index.html\" target=\"_top\">escape</a>\r\n"
        "</body></html>\r\n")
    pack("7=abc20060101000000<&>\"'.msg", "javascript:alert(1)", hostile.encode("gbk"), [])
    for n in range(BOOKS):
        pack(f"6=abc200701{n + 1:02d}080000.msg", f"http://books.example.com/{n}",
             (f"<html>\r\n<head>\r\n<title>{BOOK_WORD}第{n + 1}册</title>\r\n</head>\r\n"
              f"<body><p>本周新到的{BOOK_WORD}：第{n + 1}册。</p></body></html>").encode("gbk"), [])
    pack("7=abc20050101000000.msg", "http://news.example.com/", references_page(beacon).encode("gbk"),
         ["warning.jpg"])
    return history


# Each kind of reference that a browser loads by itself; "{}" stands for the address.
REFERENCE_KINDS = {
    "img": '<img src="{}">',
    "srcset": '<img srcset="{} 1x">',
    "picture": '<picture><source srcset="{}"><img src="msgpic1.jpg"></picture>',
    "stylesheet": '<link rel="stylesheet" href="{}">',
    "preload": '<link rel="preload" as="image" href="{}">',
    "background": '<table background="{}"><tr><td>x</td></tr></table>',
    "poster": '<video poster="{}" src="{}"></video>',
    "audio": '<audio src="{}" preload="auto"></audio>',
    "track": '<video><source src="{}"><track default src="{}"></video>',
    "object": '<object data="{}"></object>',
    "embed": '<embed src="{}">',
    "iframe": '<iframe src="{}"></iframe>',
    "input": '<input type="image" src="{}">',
    "script": '<script src="{}"></script>',
    "style-attribute": '<div style="width:9px;height:9px;background:url({})"></div>',
    "style-element": '<style>#headline{{background:url("{}")}}</style>',
    "import": '<style>@import "{}";</style>',
    "image-set": '<style>h3{{background-image:image-set("{}" 1x)}}</style>',
    "font": '<style>@font-face{{font-family:f;src:url({})}}h3{{font-family:f}}</style>',
    "svg-image": '<svg><image href="{}" width="9" height="9"/></svg>',
    "svg-xlink": '<svg><image xlink:href="{}" width="9" height="9"/></svg>',
    "svg-style": '<svg><style>@import url({});</style></svg>',
    "svg-title": '<svg><title><img src="{}"></title></svg>',
    "srcdoc": '<iframe srcdoc="&lt;img src=&quot;{}&quot;&gt;"></iframe>',
    "base": '<base href="{}"><img src="base.png">',
    "refresh": '<meta http-equiv="refresh" content="0; url={}">',
}


def reference_forms(address):
    """The spellings of one address: as it is, in mixed case, entity-encoded, padded."""
    rest = address[len("http"):]
    return {"plain": address, "case": "HtTp" + rest, "entity": "&#104;ttp" + rest,
            "padded": " \t " + address + " \n"}


def references_page(beacon):
    """A message whose every reference, in every spelling, aims at the listener."""
    body = []
    for kind, markup in REFERENCE_KINDS.items():
        for form, address in reference_forms(f"{beacon}/{kind}-").items():
            body.append(markup.replace("{}", address + form).replace("{{", "{")
                        .replace("}}", "}"))
    return ("<html><head><title>" + REFERENCES_TITLE + "</title></head><body>\r\n"
            "<h3 id=\"headline\">" + REFERENCES_TITLE + "</h3><img id=\"own\" src=\"msgpic1.jpg\">\r\n"
            + "\r\n".join(body) + "\r\n</body></html>\r\n")


class WebDriver:
    """The few WebDriver commands the checks need, over HTTP on the loopback address."""

    def __init__(self, port):
        self.base = f"http://{LOOPBACK}:{port}"
        self.session = None

    def call(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                return json.loads(response.read() or b"null")["value"]
        except urllib.error.HTTPError as error:
            raise Failure(f"WebDriver {method} {path}: {error.read().decode(errors='replace')}")

    def wait_ready(self, deadline):
        while time.monotonic() < deadline:
            try:
                if self.call("GET", "/status", timeout=5).get("ready"):
                    return
            except (OSError, Failure):
                pass
            time.sleep(0.2)
        raise Failure("chromedriver did not start")

    def start(self, chromium, profile):
        capabilities = {"browserName": "chrome", "goog:chromeOptions": {
            "binary": chromium,
            "args": ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--no-first-run", "--no-default-browser-check", "--lang=en-US",
                     f"--user-data-dir={profile}", "--window-size=1000,900"]}}
        value = self.call("POST", "/session", {"capabilities": {"alwaysMatch": capabilities}})
        self.session = value["sessionId"]
        self.call("POST", self.path("/timeouts"), {"pageLoad": 30000, "script": 10000})

    def path(self, rest):
        return f"/session/{self.session}{rest}"

    def open(self, url):
        self.call("POST", self.path("/url"), {"url": url})

    def run(self, script, *args):
        return self.call("POST", self.path("/execute/sync"), {"script": script, "args": list(args)})

    def run_async(self, script, *args):
        return self.call("POST", self.path("/execute/async"),
                         {"script": script, "args": list(args)})

    def element(self, css):
        value = self.call("POST", self.path("/element"), {"using": "css selector", "value": css})
        return value

    def enter_frame(self, element):
        self.call("POST", self.path("/frame"), {"id": element})

    def leave_frame(self):
        self.call("POST", self.path("/frame/parent"), {})

    def click(self, element):
        element_id = next(iter(element.values()))
        self.call("POST", self.path(f"/element/{element_id}/click"), {})

    def screenshot(self, file):
        Path(file).write_bytes(base64.b64decode(self.call("GET", self.path("/screenshot"))))
        print(f"screenshot: {file}")

    def quit(self):
        if self.session:
            try:
                self.call("DELETE", self.path(""), timeout=20)
            except (OSError, Failure):
                pass
            self.session = None


# Waits for every picture of the document to settle, then tells what each shows.
PICTURES = """
const done = arguments[arguments.length - 1];
const settle = Array.from(document.images).map(img => img.complete ? null :
    new Promise(r => { img.addEventListener('load', r); img.addEventListener('error', r); }));
Promise.all(settle).then(() => done(Array.from(document.images).map(
    img => ({id: img.id, src: img.getAttribute('src'), width: img.naturalWidth}))));
"""

# The file that the frame's body shows as its background.
BACKGROUND = """
const match = /url\\("(.*)"\\)/.exec(getComputedStyle(document.body).backgroundImage);
return match ? match[1] : '';
"""

# Decodes a picture in the archive's page (a frame without scripts runs no load handler).
DECODE = """
const done = arguments[arguments.length - 1];
const img = new Image();
img.onload = () => done(img.naturalWidth);
img.onerror = () => done(0);
img.src = arguments[0];
"""


def check_index(driver, archive, shots):
    driver.open((archive / "index.html").as_uri())
    leaves = driver.run("""return Array.from(document.querySelectorAll('li')).map(li => ({
        text: li.firstChild.textContent.trim(), group: li.classList.contains('group'),
        href: li.querySelector(':scope > a') ? li.querySelector(':scope > a').getAttribute('href')
                                             : null,
        count: li.querySelector(':scope > .count') ? li.querySelector(':scope > .count').textContent
                                                   : null}));""")
    check([leaf["text"] for leaf in leaves] ==
          ["Korvan官方信息", "Korvan合订本", "新书上市", "业界新闻", "病毒预警", "电子图书",
           "BBS精华贴", "技术类", "娱乐类"],
          "the index shows the category tree in the window's order")
    check([leaf["group"] for leaf in leaves].count(True) == 2, "the index has two groups")
    by_text = {leaf["text"]: leaf for leaf in leaves}
    check(by_text[VIRUS_ALERTS]["count"] == "(3 条信息)" and
          by_text[VIRUS_ALERTS]["href"] == "category-4.html",
          "a category shows its number of messages and links its page")
    check(by_text[EMPTY_CATEGORY]["count"] == "(空)", "an empty category is marked empty")
    driver.screenshot(shots / "index.png")


def check_category(driver, archive, shots, listed):
    driver.open((archive / "category-4.html").as_uri())
    rows = driver.run("""return Array.from(document.querySelectorAll('tbody tr')).map(tr => ({
        date: tr.cells[0].textContent, title: tr.querySelector('a.title').textContent,
        href: tr.querySelector('a.title').getAttribute('href')}));""")
    check([(row["date"], row["title"]) for row in rows] == listed,
          "the category page lists captions and titles in the order of krvmsg list")
    check([row["title"] for row in rows][0] == NEW_TITLE, "the newest message comes first")
    driver.screenshot(shots / "category.png")
    return {row["title"]: archive / row["href"] for row in rows}


def listing(args, history, category):
    """(caption, title) of each message as krvmsg list prints them."""
    out = subprocess.run([args.krvmsg, "list", str(history), category], check=True,
                         capture_output=True, text=True, timeout=60).stdout
    return [tuple(line.split("\t")[:2]) for line in out.splitlines()]


def check_message(driver, page, title, pictures, shot):
    driver.open(page.as_uri())
    check(driver.run("return document.querySelector('h1.title').textContent") == title,
          f"the message page shows its title {title}")
    driver.enter_frame(driver.element("iframe.message"))
    shown = driver.run_async(PICTURES)
    check(len(shown) == pictures and all(img["width"] > 0 for img in shown),
          f"every picture of the message is loaded: {shown}")
    check(driver.run("return document.getElementById('headline').textContent") == title,
          "the Chinese text inside the message frame reads right")
    background = driver.run(BACKGROUND) if pictures > 1 else None
    driver.leave_frame()
    if background is not None:
        check(background == page.parent.as_uri() + "/msgbg.gif" and
              driver.run_async(DECODE, background) > 0,
              f"the background beside the page is shown and is a picture: {background}")
    driver.screenshot(shot)


def check_navigation(driver, pages, listed):
    """Each message page links its neighbours in the category's newest-first order."""
    titles = [title for caption, title in listed]
    driver.open(pages[titles[0]].as_uri())
    check(driver.run("return document.querySelectorAll('p.nav a.newer').length") == 0,
          "the newest message links no newer one")
    for title in titles[1:]:
        driver.click(driver.element("p.nav a.older"))
        check(driver.run("return document.querySelector('h1.title').textContent") == title,
              f"the older link leads to the next message of the category: {title}")
    check(driver.run("return document.querySelectorAll('p.nav a.older').length") == 0,
          "the oldest message links no older one")
    driver.click(driver.element("p.nav a.newer"))
    check(driver.run("return document.querySelector('h1.title').textContent") == titles[-2],
          "the newer link leads back")


def check_hostile(driver, archive, shots):
    driver.open((archive / "category-7.html").as_uri())
    row = driver.run("""const a = document.querySelector('a.title');
        return {title: a.textContent, scripts: document.querySelectorAll('tbody script').length,
                href: a.getAttribute('href')};""")
    check(row["title"] == HOSTILE_TITLE and row["scripts"] == 0,
          "a title that holds markup is shown as text on the category page")
    page = archive / row["href"]
    driver.open(page.as_uri())
    top_title = driver.run("return document.title")
    check(top_title == HOSTILE_TITLE, "the message page's title is the message's title as text")
    check(driver.run("return document.querySelectorAll('p.link a').length") == 0,
          "a javascript: link is shown as text, not as a link")
    frame = driver.element("iframe.message")
    time.sleep(1.5)  # time for a refresh or a late handler to act, if they could
    driver.enter_frame(frame)
    inside = driver.run("""return {title: document.title, marker: !!document.getElementById('marker'),
        headline: document.getElementById('headline') ? document.getElementById('headline').textContent
                                                       : null};""")
    check(inside["headline"] == "危险", "the frame still shows the message (no refresh took it away)")
    check(inside["title"] == HOSTILE_TITLE and not inside["marker"],
          f"neither the script nor the onerror handler ran in the frame: {inside}")
    driver.click(driver.element("#js"))
    time.sleep(0.5)
    check(driver.run("return document.title") == HOSTILE_TITLE,
          "the javascript: link does nothing when clicked")
    driver.click(driver.element("#up"))
    time.sleep(0.5)
    driver.leave_frame()
    check(driver.run("return location.href") == page.as_uri(),
          "the frame cannot navigate the archive's page")
    check(driver.run("return document.title") == top_title,
          "nothing in the frame changed the archive's page")
    check(Beacon.requests == [], f"the message reached no network: {Beacon.requests}")
    driver.screenshot(shots / "hostile.png")


# What the search page shows, once it has settled: its count and every result.
SEARCH_STATE = """
const status = document.getElementById('status').textContent;
// "正在" (searching, counting), or a page of results still coming.
if (/\u6b63\u5728/.test(status) ||
    document.getElementById('results').getAttribute('aria-busy') === 'true') { return null; }
const texts = css => Array.from(document.querySelectorAll(css)).map(e => e.textContent);
return {status: status, query: document.getElementById('q').value, search: location.search,
        titles: texts('#results a.title'), marks: texts('#results mark'),
        categories: texts('#results .category'), dates: texts('#results .date'),
        excerpts: texts('#results .excerpt'),
        hrefs: Array.from(document.querySelectorAll('#results a.title')).map(a => a.href),
        more: !document.getElementById('more').hidden,
        markup: document.querySelectorAll('#results *:not(li):not(div):not(span):not(a):not(p)'
                                          + ':not(mark)').length,
        loaded: krvSearch.loaded.slice(), title: document.title};
"""


def found(count):
    return f"找到 {count} 条信息"


def nothing_found(query):
    return f"没有找到包含“{query}”的信息。"


def settled(driver):
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        state = driver.run(SEARCH_STATE)
        if state is not None:
            return state
        time.sleep(0.05)
    raise Failure("the search page did not settle")


def type_query(driver, text):
    box = driver.element("#q")
    box_id = next(iter(box.values()))
    driver.call("POST", driver.path(f"/element/{box_id}/clear"), {})
    driver.call("POST", driver.path(f"/element/{box_id}/value"), {"text": text})
    # The status changes as the search starts; wait for this query's answer.
    deadline = time.monotonic() + 20
    while driver.run("return document.getElementById('q').value") != text:
        if time.monotonic() > deadline:
            raise Failure(f"the box does not take {text}")
        time.sleep(0.05)
    return settled(driver)


def loaded_bytes(archive, state):
    """The bytes of the data files the search loaded, as they stand in the archive."""
    return sum((archive / path).stat().st_size for path in state["loaded"])


def check_search(driver, archive, shots):
    search_page = (archive / "search.html").as_uri()
    driver.open(search_page)
    check(settled(driver)["status"] == "", "the search page opens with an empty box and no count")

    state = type_query(driver, "病毒预警")
    check(state["titles"] == [NEW_TITLE] and state["status"] == found(1),
          f"a Chinese word finds the message that holds it: {state['titles']} {state['status']}")
    check(state["marks"] == ["病毒预警"] and state["categories"] == [VIRUS_ALERTS] and
          state["dates"] == ["2005年06月01日 12:00:00"],
          f"the result shows its category, its date and an excerpt with the match marked: {state}")
    check(state["hrefs"][0].startswith(archive.as_uri() + "/messages/") and
          state["hrefs"][0].endswith("/index.html"), "the result's title links its message page")
    check(state["search"] == "?q=" + urllib.parse.quote("病毒预警"),
          f"the address holds the query: {state['search']}")
    loaded = loaded_bytes(archive, state)
    check(0 < loaded < 20000 and all(p.startswith("search/") for p in state["loaded"]),
          f"the query loaded only search data files, {loaded} bytes: {state['loaded']}")
    print(f"bytes loaded for the first query: {loaded}")
    driver.screenshot(shots / "search.png")

    state = type_query(driver, "FILES.example")
    check(state["titles"] == [OLD_TITLE] and state["marks"] == ["files.example"],
          f"a word of the link finds its message, whatever its case: {state['titles']}")
    state = type_query(driver, "msgpic1")
    check(state["titles"] == [] and state["status"] == nothing_found("msgpic1"),
          f"a word only in a picture's file name finds nothing: {state['status']}")
    state = type_query(driver, "不存在的内容")
    check(state["titles"] == [] and not state["more"] and
          state["status"] == nothing_found("不存在的内容"), "a query that matches nothing says so")

    state = type_query(driver, BOOK_WORD)
    check(len(state["titles"]) == 20 and state["more"] and state["status"] == found(BOOKS),
          f"twenty results show at a time with the count of all: {state['status']}")
    check(state["titles"][0] == f"{BOOK_WORD}第{BOOKS}册" and
          state["dates"] == sorted(state["dates"], reverse=True),
          f"results come newest first: {state['titles'][:3]} {state['dates'][:3]}")
    driver.click(driver.element("#more"))
    state = settled(driver)
    deadline = time.monotonic() + 10
    while len(state["titles"]) < BOOKS and time.monotonic() < deadline:
        state = settled(driver)
    check(len(state["titles"]) == BOOKS and not state["more"] and
          state["titles"][-1] == f"{BOOK_WORD}第1册", "the button shows the rest of the results")
    driver.screenshot(shots / "search-more.png")

    address = driver.run("return location.href")
    driver.open(address)
    state = settled(driver)
    check(state["query"] == BOOK_WORD and state["status"] == found(BOOKS),
          "the address opened again shows the same search")
    driver.click(driver.element("#results a.title"))
    check(driver.run("return document.querySelector('h1.title').textContent") ==
          f"{BOOK_WORD}第{BOOKS}册", "a result's title opens its message page")
    driver.call("POST", driver.path("/back"), {})
    state = settled(driver)
    check(state["query"] == BOOK_WORD and len(state["titles"]) == 20,
          "going back returns to the search with its results")

    for query in ("<script>", "onerror=", "javascript:document"):
        state = type_query(driver, query)
        check(len(state["titles"]) == 1 and state["markup"] == 0 and
              state["title"] == driver.run("return document.title") and
              query.lower() in state["excerpts"][0].lower(),
              f"a hostile message is found by {query} and shown as text: {state['excerpts']}")
    time.sleep(0.5)
    check(driver.run("return document.title") == "搜索信息",
          "nothing of the hostile message ran on the search page")
    check(Beacon.requests == [], f"the search reached no network: {Beacon.requests}")
    driver.screenshot(shots / "search-hostile.png")

    driver.open((archive / "index.html").as_uri())
    box = driver.element("input[name=q]")
    box_id = next(iter(box.values()))
    driver.call("POST", driver.path(f"/element/{box_id}/value"), {"text": BOOK_WORD + "\ue007"})
    deadline = time.monotonic() + 10
    while not driver.run("return location.pathname").endswith("/search.html"):
        if time.monotonic() > deadline:
            raise Failure("the index's search box does not open the search page")
        time.sleep(0.05)
    state = settled(driver)
    check(state["query"] == BOOK_WORD and state["status"] == found(BOOKS),
          "the index's search box opens the search page with its query")


def check_damaged_search(driver, archive, work):
    """An index file cut short makes the search page say so in one line, in a copy of the
    archive."""
    damaged = work / "damaged"
    shutil.rmtree(damaged, ignore_errors=True)
    shutil.copytree(archive, damaged)
    for index in (damaged / "search" / "i").glob("*.js"):
        text = index.read_bytes()
        index.write_bytes(re.sub(rb'^(krvSearch\.index\("[^"]*",\d+,\d+,")[^"]*', rb"\1", text))
    driver.open((damaged / "search.html").as_uri() + "?q=" + urllib.parse.quote(BOOK_WORD))
    state = settled(driver)
    check(state["status"] == "搜索文件已损坏，请重新导出。" and state["titles"] == [],
          f"a damaged index makes the search page say so: {state['status']}")


def png_pixels(file):
    """Width, height and the RGB(A) rows of an 8-bit, non-interlaced PNG file."""
    data = Path(file).read_bytes()
    at, chunks, header = 8, [], None
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            chunks.append(body)
        at += 12 + length
    width, height = int.from_bytes(header[0:4], "big"), int.from_bytes(header[4:8], "big")
    if header[8] != 8 or header[9] not in (2, 6) or header[12] != 0:
        raise Failure(f"unexpected PNG format in {file}")
    step = 3 if header[9] == 2 else 4
    raw = zlib.decompress(b"".join(chunks))
    rows, previous, stride = [], bytearray(width * step), width * step
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - step] if x >= step else 0
            up = previous[x]
            corner = previous[x - step] if x >= step else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, step, rows


def marked_pixels(file):
    """Pixels of the colour that marks a match in an excerpt (#ff6)."""
    width, height, step, rows = png_pixels(file)
    return sum(1 for row in rows for x in range(0, width * step, step)
               if row[x] == 0xFF and row[x + 1] == 0xFF and row[x + 2] == 0x66)


def check_firefox(firefox, archive, work):
    """Photographs the search page opened from the disk in headless Firefox: with results, the
    matches are marked; with none, nothing is."""
    shots = {}
    for name, query in (("firefox-search.png", BOOK_WORD), ("firefox-nothing.png", "不存在的内容")):
        profile = work / "firefox-profile"
        shutil.rmtree(profile, ignore_errors=True)
        profile.mkdir()
        shot = work / name
        shot.unlink(missing_ok=True)
        url = (archive / "search.html").as_uri() + "?q=" + urllib.parse.quote(query)
        subprocess.run([firefox, "--headless", "--no-remote", "--profile", str(profile),
                        "--window-size=1000,900", "--screenshot", str(shot), url],
                       capture_output=True, timeout=120,
                       env=dict(os.environ, MOZ_HEADLESS="1"))
        check(shot.is_file(), f"Firefox photographed the search page for {query}")
        print(f"screenshot: {shot}")
        shots[name] = marked_pixels(shot)
    check(shots["firefox-search.png"] > 500 and shots["firefox-nothing.png"] == 0,
          f"in Firefox the search page shows its results with the matches marked: {shots}")
def message_folder(archive, category_page, title):
    """The folder of the message that a category page lists under title."""
    rows = [row for row in category_page.split("<tr>") if title in row]
    href = rows[0].split('href="')[1].split('"')[0]
    return (archive / href).parent


def wait_for_requests(driver):
    """Gives whatever the page would load time to reach the listener."""
    time.sleep(2)
    return list(Beacon.requests)


def check_listener_sees(driver, work):
    """The listener counts a request when a page does make one: the checks below can fail."""
    control = work / "control.htm"
    control.write_text(f'<img src="{Beacon.base}/control">')
    driver.open(control.as_uri())
    check(wait_for_requests(driver) == ["/control"], "the listener sees a page's request")
    Beacon.requests.clear()


def check_references(driver, archive, work):
    """The message that names the listener in every kind of reference and spelling."""
    folder = message_folder(archive, (archive / "category-7.html").read_text(encoding="utf-8"), REFERENCES_TITLE)
    driver.open((folder / "index.html").as_uri())
    driver.enter_frame(driver.element("iframe.message"))
    own = driver.run_async(PICTURES)
    driver.leave_frame()
    check(any(img["id"] == "own" and img["width"] > 0 for img in own),
          "the message's own picture is shown")
    check(wait_for_requests(driver) == [], f"no reference reached the listener: {Beacon.requests}")
    driver.open((folder / "krvmsg.htm").as_uri())
    check(wait_for_requests(driver) == [],
          f"opened by itself, the page reached no listener: {Beacon.requests}")
    # The archived page without the content policy it is written with: the references alone
    # reach nothing.
    framed = (folder / "krvmsg.htm").read_bytes()
    policy = framed.index(b'<meta http-equiv="Content-Security-Policy"')
    bare = folder / "without-policy.htm"
    bare.write_bytes(framed[:policy] + framed[framed.index(b">", policy) + 1:])
    try:
        driver.open(bare.as_uri())
        check(driver.run("return document.getElementById('headline').textContent") ==
              REFERENCES_TITLE, "the page without its policy is shown")
        check(wait_for_requests(driver) == [],
              f"without its policy, the page reached no listener: {Beacon.requests}")
    finally:
        bare.unlink()


def check_page_alone(driver, archive):
    """The hostile message's page opened by itself, outside the sandboxed frame."""
    folder = message_folder(archive, (archive / "category-7.html").read_text(encoding="utf-8"), "&lt;script&gt;")
    driver.open((folder / "krvmsg.htm").as_uri())
    time.sleep(1.5)
    inside = driver.run("""return {title: document.title, marker: !!document.getElementById('marker'),
        location: location.href};""")
    check(inside["title"] == HOSTILE_TITLE and not inside["marker"] and
          inside["location"] == (folder / "krvmsg.htm").as_uri(),
          f"opened by itself, the page runs no script and goes nowhere: {inside}")
    check(Beacon.requests == [], f"opened by itself, the page reached no network: {Beacon.requests}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--krvmsg", required=True)
    parser.add_argument("--pictures", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--chromium", default=shutil.which("chromium"))
    parser.add_argument("--chromedriver", default=shutil.which("chromedriver"))
    parser.add_argument("--firefox", default=shutil.which("firefox-esr") or shutil.which("firefox"))
    args = parser.parse_args()
    if not args.chromium or not args.chromedriver:
        print("chromium or chromedriver is not installed (scripts/install-deps.sh installs them)")
        return SKIPPED
    # Whatever happens, the test ends: a hung browser fails it instead of stalling the run.
    signal.alarm(240)

    work = Path(args.work).resolve()
    work.mkdir(parents=True, exist_ok=True)
    server = http.server.ThreadingHTTPServer((LOOPBACK, 0), Beacon)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    Beacon.base = f"http://{LOOPBACK}:{server.server_address[1]}"
    history = write_history(args, work, server.server_address[1])
    archive = work / "archive"
    shutil.rmtree(archive, ignore_errors=True)
    exported = subprocess.run([args.krvmsg, "export", str(history), str(archive)],
                              capture_output=True, text=True, timeout=60)
    if exported.returncode != 0:
        print(f"krvmsg export failed ({exported.returncode}): {exported.stderr}")
        return 1

    profile = work / "profile"
    shutil.rmtree(profile, ignore_errors=True)
    port = free_port()
    log = open(work / "chromedriver.log", "w")
    chromedriver = subprocess.Popen([args.chromedriver, f"--port={port}",
                                     f"--allowed-ips={LOOPBACK}"],
                                    stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    driver = WebDriver(port)
    try:
        driver.wait_ready(time.monotonic() + 30)
        driver.start(args.chromium, profile)
        check_index(driver, archive, work)
        listed = listing(args, history, "4")
        pages = check_category(driver, archive, work, listed)
        check_navigation(driver, pages, listed)
        check_message(driver, pages[NEW_TITLE], NEW_TITLE, 2, work / "message.png")
        check_message(driver, pages[WRONG_CHARSET_TITLE], WRONG_CHARSET_TITLE, 1,
                      work / "message-charset.png")
        check_message(driver, pages[OLD_TITLE], OLD_TITLE, 0, work / "message-utf8.png")
        check_hostile(driver, archive, work)
        check_page_alone(driver, archive)
        check_listener_sees(driver, work)
        check_references(driver, archive, work)
        check_search(driver, archive, work)
        check_damaged_search(driver, archive, work)
        if args.firefox:
            check_firefox(args.firefox, archive, work)
        else:
            print("firefox is not installed: the search page is not photographed in Firefox")
    except Failure as failure:
        print(f"FAILED: {failure}")
        return 1
    finally:
        driver.quit()
        # The driver's process group holds the browser it started.
        try:
            os.killpg(chromedriver.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            chromedriver.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(chromedriver.pid, signal.SIGKILL)
            chromedriver.wait()
        log.close()
        server.shutdown()
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
