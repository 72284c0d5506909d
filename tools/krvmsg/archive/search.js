// The archive's search: finds the messages whose text holds what is typed, from the search data
// that krvmsg export writes beside the pages (see SearchIndex.h). A page opened from the disk may
// load nothing but classic scripts, so every data file is a script that hands its data to one of
// the functions below; a file is loaded by adding a <script> element for it.
//
// Matching is that of krvmsg search: ASCII letters match whatever their case, every other
// character only itself, at any place. The index names, for every character and every pair of
// adjacent characters, the messages that hold it; a query takes the messages that hold a few of
// its grams and checks each against the message's text before showing or counting it.
"use strict";

var krvSearch = (function () {
    var DIGITS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    var PAGE = 20;
    var EXCERPT_BEFORE = 30;
    var EXCERPT_AFTER = 90;
    var digitOf = new Int8Array(128);
    for (var d = 0; d < DIGITS.length; ++d) {
        digitOf[DIGITS.charCodeAt(d)] = d;
    }

    var meta = null;
    var indexes = {};
    var texts = {};
    var loading = {};
    // Loads one data file; the file calls back before the returned promise settles.
    var loader = null;

    function load(path, has) {
        if (has()) {
            return Promise.resolve();
        }
        if (!loading[path]) {
            api.loaded.push(path);
            loading[path] = loader(path).then(function () {
                if (!has()) {
                    throw new Error(path);
                }
            });
            loading[path].catch(function () {
                delete loading[path];
            });
        }
        return loading[path];
    }

    function loadMeta() {
        return load("search/meta.js", function () {
            return meta !== null;
        });
    }

    // ASCII letters in lower case, every other character as it is.
    function fold(text) {
        return text.replace(/[A-Z]+/g, function (letters) {
            return letters.toLowerCase();
        });
    }

    // A gram's key in its index file: a character as itself, a pair after every character.
    function gramKey(gram) {
        return gram.length === 1 ? gram.charCodeAt(0)
                                 : 0x10000 + gram.charCodeAt(0) * 0x10000 + gram.charCodeAt(1);
    }

    // Reads the bits of an index file, six to a character.
    function BitReader(text, at) {
        this.text = text;
        this.at = at || 0;
    }
    BitReader.prototype.bit = function () {
        var value = digitOf[this.text.charCodeAt((this.at / 6) | 0)] >> (5 - (this.at % 6));
        ++this.at;
        return value & 1;
    };
    BitReader.prototype.read = function (bits) {
        var value = 0;
        for (var i = 0; i < bits; ++i) {
            value = value * 2 + this.bit();
        }
        return value;
    };
    BitReader.prototype.unary = function () {
        var value = 0;
        while (this.bit()) {
            ++value;
        }
        return value;
    };
    BitReader.prototype.gamma = function () {
        var zeros = 0;
        while (!this.bit()) {
            ++zeros;
        }
        return Math.pow(2, zeros) + this.read(zeros);
    };

    // The Rice parameter of a gram's ranks, as the export works it out.
    function rankParameter(ranks) {
        var k = 0;
        while (ranks * Math.pow(2, k + 1) <= meta.messages) {
            ++k;
        }
        return k;
    }

    // Where each gram's ranks begin in an index file, and how many there are.
    function entriesOf(file) {
        var index = indexes[file];
        if (!index.entries) {
            var bits = new BitReader(index.bits), entries = new Map(), key = -1;
            for (var n = 0; n < index.grams; ++n) {
                key += (bits.gamma() - 1) * Math.pow(2, index.keyParameter) +
                       bits.read(index.keyParameter) + 1;
                var count = bits.gamma(), k = rankParameter(count);
                entries.set(key, [bits.at, count]);
                for (var i = 0; i < count; ++i) {
                    bits.unary();
                    bits.at += k;
                }
            }
            index.entries = entries;
        }
        return index.entries;
    }

    // The index file of a gram, as the export chooses it: a character's by its hash, a pair's by
    // the hash of its first character and the high byte of its second.
    function indexFileOf(gram) {
        var hash = Math.imul(2166136261 ^ gram.charCodeAt(0), 16777619) >>> 0;
        if (gram.length === 2) {
            hash = Math.imul(hash ^ (gram.charCodeAt(1) >> 8), 16777619) >>> 0;
        }
        return hash & (meta.files - 1);
    }

    // The ranks (0 = newest) of the messages that hold the gram, in order.
    function decode(file, entry) {
        var bits = new BitReader(indexes[file].bits, entry[0]);
        var count = entry[1], k = rankParameter(count);
        var ranks = new Int32Array(count);
        var rank = -1;
        for (var i = 0; i < count; ++i) {
            rank += bits.unary() * Math.pow(2, k) + bits.read(k) + 1;
            ranks[i] = rank;
        }
        return ranks;
    }

    function postings(gram) {
        var file = indexFileOf(gram);
        return load("search/i/" + file + ".js", function () {
            return file in indexes;
        }).then(function () {
            var entry = entriesOf(file).get(gramKey(gram));
            return entry ? decode(file, entry) : new Int32Array(0);
        });
    }

    function intersect(lists) {
        lists.sort(function (a, b) {
            return a.length - b.length;
        });
        var result = Array.prototype.slice.call(lists[0]);
        for (var l = 1; l < lists.length && result.length > 0; ++l) {
            var other = lists[l], kept = [], at = 0;
            for (var i = 0; i < result.length; ++i) {
                while (at < other.length && other[at] < result[i]) {
                    ++at;
                }
                if (at < other.length && other[at] === result[i]) {
                    kept.push(result[i]);
                }
            }
            result = kept;
        }
        return result;
    }

    // The grams a query looks up first: its character, or up to three pairs spread over it (its
    // first, its last and one between), which mostly leave few candidates but its messages.
    function firstGramsOf(folded) {
        if (folded.length === 1) {
            return [folded];
        }
        return distinct([0, folded.length - 2, (folded.length - 2) >> 1].map(function (start) {
            return folded.substr(start, 2);
        }));
    }

    // Every pair of the query, which a query of common pairs looks up when the first leave
    // many candidates.
    function allGramsOf(folded) {
        var grams = [];
        for (var start = 0; start + 2 <= folded.length; ++start) {
            grams.push(folded.substr(start, 2));
        }
        return distinct(grams);
    }

    function distinct(grams) {
        return grams.filter(function (gram, at) {
            return grams.indexOf(gram) === at;
        });
    }

    function textOf(rank) {
        var ordinal = meta.messages - 1 - rank;
        return load("search/t/" + ordinal + ".js", function () {
            return ordinal in texts;
        }).then(function () {
            return texts[ordinal];
        });
    }

    // One query's results as far as they have been checked. A query of one or two characters
    // looks up grams that hold it whole, so its candidates are exactly its messages; a longer
    // one's candidates are checked one by one before they count.
    function Search(query) {
        this.query = query;
        this.folded = fold(query);
        this.candidates = null;
        this.checked = 0;
        this.found = [];
        this.exact = this.folded.length <= 2;
        this.cancelled = false;
        this.queue = Promise.resolve();
    }

    Search.prototype.start = function () {
        var search = this;
        var first = firstGramsOf(search.folded);
        return loadMeta()
            .then(function () {
                return Promise.all(first.map(postings));
            })
            .then(function (lists) {
                search.candidates = intersect(lists);
                var rest = allGramsOf(search.folded).filter(function (gram) {
                    return first.indexOf(gram) < 0;
                });
                if (search.candidates.length <= PAGE || rest.length === 0) {
                    return;
                }
                return Promise.all(rest.map(postings)).then(function (more) {
                    search.candidates = intersect(more.concat([search.candidates]));
                });
            });
    };

    // The number of matching messages when known, else null.
    Search.prototype.count = function () {
        if (this.exact || this.checked === this.candidates.length) {
            return this.exact ? this.candidates.length : this.found.length;
        }
        return null;
    };

    Search.prototype.complete = function () {
        return this.checked === this.candidates.length;
    };

    // Checks candidates, a page at a time, until wanted messages are found or none are left.
    Search.prototype.ensure = function (wanted) {
        var search = this;
        function step() {
            if (search.cancelled || search.found.length >= wanted || search.complete()) {
                return search.found;
            }
            var batch = search.candidates.slice(
                search.checked,
                search.checked + Math.min(PAGE, Math.max(1, wanted - search.found.length)));
            return Promise.all(batch.map(textOf)).then(function (entries) {
                if (search.cancelled) {
                    return search.found;
                }
                entries.forEach(function (entry) {
                    var at = entry.folded().indexOf(search.folded);
                    if (at >= 0) {
                        search.found.push({entry: entry, at: at});
                    }
                });
                search.checked += batch.length;
                return step();
            });
        }
        this.queue = this.queue.then(step);
        return this.queue;
    };

    // The text of the excerpt around a match: before, the match, after.
    function excerpt(result, length) {
        var text = result.entry.text;
        var from = Math.max(0, result.at - EXCERPT_BEFORE);
        var to = Math.min(text.length, result.at + length + EXCERPT_AFTER);
        return [
            (from > 0 ? "\u2026" : "") + text.slice(from, result.at),
            text.substr(result.at, length),
            text.slice(result.at + length, to) + (to < text.length ? "\u2026" : "")
        ];
    }

    var api = {
        // Called by the data files.
        meta: function (messages, files) {
            meta = {messages: messages, files: files};
        },
        index: function (file, keyParameter, grams, bits) {
            indexes[file] = {keyParameter: keyParameter, grams: grams, bits: bits, entries: null};
        },
        text: function (ordinal, folder, category, date, title, text) {
            var folded = null;
            texts[ordinal] = {
                folder: folder, category: category, date: date, title: title, text: text,
                folded: function () {
                    return folded === null ? (folded = fold(text)) : folded;
                }
            };
        },
        setLoader: function (load) {
            loader = load;
        },
        Search: Search,
        excerpt: excerpt,
        // The data files loaded so far, in order: what a query cost.
        loaded: [],
        PAGE: PAGE
    };
    return api;
})();

// The search page itself; absent where there is no page (the tests run the above alone).
if (typeof document !== "undefined") {
    (function () {
        var T = {
            searching: "\u6b63\u5728\u641c\u7d22\u2026",                 // 正在搜索…
            found: ["\u627e\u5230 ", " \u6761\u4fe1\u606f"],               // 找到 N 条信息
            atLeast: ["\u5df2\u627e\u5230 ", " \u6761\u4fe1\u606f\uff0c\u6b63\u5728\u7edf\u8ba1\u2026"],
            none: ["\u6ca1\u6709\u627e\u5230\u5305\u542b\u201c", "\u201d\u7684\u4fe1\u606f\u3002"],
            refused: "\u6d4f\u89c8\u5668\u62d2\u7edd\u8f7d\u5165\u641c\u7d22\u6587\u4ef6\uff0c" +
                "\u65e0\u6cd5\u5728\u6b64\u641c\u7d22\u4fe1\u606f\u3002",  // 浏览器拒绝载入搜索文件，无法在此搜索信息。
            noAddress: "\u6d4f\u89c8\u5668\u4e0d\u5141\u8bb8\u628a\u67e5\u8be2\u5199\u5165\u5730\u5740\u3002"
        };
        var input = document.getElementById("q");
        var status = document.getElementById("status");
        var results = document.getElementById("results");
        var more = document.getElementById("more");
        var note = document.getElementById("note");
        var current = null;
        var shown = 0;
        var FIRST_SHOWN = 4;

        krvSearch.setLoader(function (path) {
            return new Promise(function (resolve, reject) {
                var script = document.createElement("script");
                script.charset = "gbk";
                script.onload = function () {
                    script.remove();
                    resolve();
                };
                script.onerror = function () {
                    script.remove();
                    reject(new Error(path));
                };
                script.src = path;
                document.head.appendChild(script);
            });
        });

        function element(tag, className, text) {
            var node = document.createElement(tag);
            if (className) {
                node.className = className;
            }
            if (text !== undefined) {
                node.textContent = text;
            }
            return node;
        }

        function showStatus(parts) {
            status.textContent = parts;
        }

        function showCount(search) {
            var count = search.count();
            if (count === 0) {
                showStatus(T.none[0] + search.query + T.none[1]);
            } else if (count === null) {
                showStatus(T.atLeast[0] + search.found.length + T.atLeast[1]);
            } else {
                showStatus(T.found[0] + count + T.found[1]);
            }
        }

        function resultItem(result, length) {
            var entry = result.entry;
            var item = element("li", "result");
            var caption = element("div", "caption");
            caption.appendChild(element("span", "category", entry.category));
            caption.appendChild(document.createTextNode(" "));
            caption.appendChild(element("span", "date", entry.date));
            item.appendChild(caption);
            var link = element("a", "title", entry.title || entry.date);
            link.href = "messages/" + entry.folder + "/index.html";
            item.appendChild(link);
            var parts = krvSearch.excerpt(result, length);
            var quote = element("p", "excerpt");
            quote.appendChild(document.createTextNode(parts[0]));
            quote.appendChild(element("mark", null, parts[1]));
            quote.appendChild(document.createTextNode(parts[2]));
            item.appendChild(quote);
            return item;
        }

        // Shows the next page of results: its first few as soon as they are checked, so that
        // results show before the whole page is loaded.
        function showPage(search) {
            var until = shown + krvSearch.PAGE;
            function show(wanted) {
                return search.ensure(wanted).then(function (found) {
                    if (search !== current) {
                        return;
                    }
                    for (; shown < Math.min(wanted, found.length); ++shown) {
                        results.appendChild(resultItem(found[shown], search.folded.length));
                    }
                    more.hidden = shown >= found.length && search.complete();
                    showCount(search);
                });
            }
            results.setAttribute("aria-busy", "true");
            return show(shown + FIRST_SHOWN)
                .then(function () {
                    return show(until);
                })
                .then(function () {
                    if (search === current) {
                        results.setAttribute("aria-busy", "false");
                    }
                });
        }

        // Checks the rest of the candidates in the background, a page at a time, for the count.
        function count(search) {
            if (search !== current || search.complete() || search.exact) {
                return;
            }
            search.ensure(search.found.length + krvSearch.PAGE).then(function () {
                if (search === current) {
                    showCount(search);
                    more.hidden = shown >= search.found.length && search.complete();
                    count(search);
                }
            }, refused);
        }

        function refused() {
            showStatus(T.refused);
        }

        function keepInAddress(query) {
            try {
                history.replaceState(null, "", query ? "search.html?q=" + encodeURIComponent(query)
                                                     : "search.html");
            } catch (e) {
                note.textContent = T.noAddress;
            }
        }

        function run(query) {
            if (current) {
                current.cancelled = true;
            }
            results.textContent = "";
            more.hidden = true;
            shown = 0;
            current = null;
            if (query === "") {
                showStatus("");
                return;
            }
            var search = (current = new krvSearch.Search(query));
            showStatus(T.searching);
            search
                .start()
                .then(function () {
                    return showPage(search);
                })
                .then(function () {
                    count(search);
                })
                .catch(function () {
                    if (search === current) {
                        refused();
                    }
                });
        }

        function queryInAddress() {
            return new URLSearchParams(location.search).get("q") || "";
        }

        input.addEventListener("input", function () {
            keepInAddress(input.value);
            run(input.value);
        });
        document.getElementById("search").addEventListener("submit", function (event) {
            event.preventDefault();
        });
        more.addEventListener("click", function () {
            if (current) {
                showPage(current).catch(refused);
            }
        });
        window.addEventListener("popstate", function () {
            input.value = queryInAddress();
            run(input.value);
        });
        showStatus("");
        input.value = queryInAddress();
        run(input.value);
    })();
}
