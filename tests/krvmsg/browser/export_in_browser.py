#!/usr/bin/env python3
"""Exports a small history folder with krvmsg and looks at the archive in headless Chromium,
through chromedriver's WebDriver HTTP interface on the loopback address: what a user sees on the
index, a category page and message pages, and that a hostile message runs nothing and reaches
no network: not in its frame, not opened by itself, and (for its references) not even with the
archived page's own content policy taken away.

Usage: export_in_browser.py --krvmsg KRVMSG --pictures DIR --work DIR
                            [--chromium PATH] [--chromedriver PATH]
Screenshots of the pages are saved in the work folder. Exits 0 when every check passes, 1 when
one fails, 77 when no browser is installed (CTest reports the test as skipped).
"""

import argparse
import base64
import http.server
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time
import urllib.error
import urllib.request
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
        "<img id=\"broken\" src=\"missing.png\" onerror=\"document.title='ONERROR-RAN';"
        "top.document.title='ONERROR-RAN'\">\r\n"
        f"<img id=\"remote\" src=\"{beacon}/picture.png\">\r\n"
        "<a id=\"js\" href=\"javascript:document.title='JSLINK-RAN';"
        "top.document.title='JSLINK-RAN'\">click</a>\r\n"
        "<a id=\"up\" href=\"../../index.html\" target=\"_top\">escape</a>\r\n"
        "</body></html>\r\n")
    pack("7=abc20060101000000<&>\"'.msg", "javascript:alert(1)", hostile.encode("gbk"), [])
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
    check(by_text[VIRUS_ALERTS]["count"] == "(3 messages)" and
          by_text[VIRUS_ALERTS]["href"] == "category-4.html",
          "a category shows its number of messages and links its page")
    check(by_text[EMPTY_CATEGORY]["count"] == "(empty)", "an empty category is marked empty")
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
        pages = check_category(driver, archive, work, listing(args, history, "4"))
        check_message(driver, pages[NEW_TITLE], NEW_TITLE, 2, work / "message.png")
        check_message(driver, pages[WRONG_CHARSET_TITLE], WRONG_CHARSET_TITLE, 1,
                      work / "message-charset.png")
        check_message(driver, pages[OLD_TITLE], OLD_TITLE, 0, work / "message-utf8.png")
        check_hostile(driver, archive, work)
        check_page_alone(driver, archive)
        check_listener_sees(driver, work)
        check_references(driver, archive, work)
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
