// The archive's search: finds the messages whose text holds what is typed, from the search data
// that krvmsg export writes beside the pages (see SearchIndex.h). A page opened from the disk may
// load nothing but classic scripts, so every data file is a script that hands its data to one of
// the functions below; a file is loaded by adding a <script> element for it.
//
// Matching is that of krvmsg search: ASCII letters match whatever their case, every other
// character only itself, at any place. Texts are cut into blocks, each with the first characters
// of the next; the index names, for every character, pair of characters and (where a block holds
// its pair more than once) three characters, the blocks that hold it. A query takes the blocks
// that hold its grams and checks each against the block's text before showing or counting it.
"use strict";

var krvSearch = (function () {
    var DIGITS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    var PAGE = 20;
    var EXCERPT_BEFORE = 30;
    var EXCERPT_AFTER = 90;
    // The characters past its own that a block's file holds: a match of up to one more character
    // that starts in a block lies whole in its file.
    var OVERLAP = 16;
    var CHARACTER = 0, PAIR = 1, REPEATED_PAIR = 2, TRIPLE = 3;
    // A pair that more blocks hold tells of each block whether it holds the pair once, and then
    // its residue there (where it stands in the block, modulo 8); it has no entry of its
    // repeated blocks.
    var PLACES_ABOVE = 32;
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

    function fnv(units) {
        var hash = 2166136261 | 0;
        for (var i = 0; i < units.length; ++i) {
            hash = Math.imul(hash ^ units[i], 16777619);
        }
        return hash >>> 0;
    }

    // A gram of a kind that starts at a place of the text: its key in its index file and the
    // file, as the export chooses it (a pair's by its first character and the high byte of its
    // second).
    function gramAt(kind, text, at) {
        var first = text.charCodeAt(at), value, hash;
        if (kind === CHARACTER) {
            value = first;
            hash = fnv([first]);
        } else if (kind === TRIPLE) {
            value = fnv([first, text.charCodeAt(at + 1), text.charCodeAt(at + 2)]);
            hash = fnv([value >>> 16, value & 0xffff, 0x10000]);
        } else {
            var second = text.charCodeAt(at + 1);
            value = first * 0x10000 + second;
            hash = fnv([first, second >> 8]);
        }
        return {key: kind * 0x100000000 + value, file: hash & (meta.files - 1)};
    }

    // Reads the bits of an index file, fourteen to a character: the character's distance from
    // U+4E00.
    function BitReader(text, at) {
        this.text = text;
        this.at = at || 0;
    }
    BitReader.prototype.bit = function () {
        // Bits past the end would read as zeros for ever: the file is damaged.
        if (this.at >= this.text.length * 14) {
            var error = new Error("The search data is damaged");
            error.damaged = true;
            throw error;
        }
        var value = (this.text.charCodeAt((this.at / 14) | 0) - 0x4e00) >> (13 - (this.at % 14));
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

    // The Rice parameter of a gram's blocks, as the export works it out.
    function blockParameter(blocks) {
        var k = 0;
        while (blocks * Math.pow(2, k + 1) <= meta.blocks) {
            ++k;
        }
        return k;
    }

    // Where each gram's blocks begin in an index file, and how many there are.
    function entriesOf(file) {
        var index = indexes[file];
        if (!index.entries) {
            var bits = new BitReader(index.bits), entries = new Map(), key = index.firstKey - 1;
            for (var n = 0; n < index.grams; ++n) {
                key += (bits.gamma() - 1) * Math.pow(2, index.keyParameter) +
                       bits.read(index.keyParameter) + 1;
                var count = bits.gamma(), k = blockParameter(count);
                entries.set(key, [bits.at, count]);
                var placed = hasPlaces(key, count);
                for (var i = 0; i < count; ++i) {
                    bits.unary();
                    bits.at += k;
                    if (placed && bits.bit()) {
                        bits.at += 3;
                    }
                }
            }
            index.entries = entries;
        }
        return index.entries;
    }

    function hasPlaces(key, count) {
        return Math.floor(key / 0x100000000) === PAIR && count > PLACES_ABOVE;
    }

    // The blocks (0 = the newest message's first) that hold the gram, in order, with their
    // residues (-1 where a block holds the pair more than once), or null.
    function decode(file, key, entry) {
        var bits = new BitReader(indexes[file].bits, entry[0]);
        var count = entry[1], k = blockParameter(count);
        var blocks = new Int32Array(count);
        var residues = hasPlaces(key, count) ? new Int8Array(count) : null;
        var block = -1;
        for (var i = 0; i < count; ++i) {
            block += bits.unary() * Math.pow(2, k) + bits.read(k) + 1;
            blocks[i] = block;
            if (residues) {
                residues[i] = bits.bit() ? bits.read(3) : -1;
            }
        }
        blocks.residues = residues;
        return blocks;
    }

    function loadIndex(file) {
        return load("search/i/" + file + ".js", function () {
            return file in indexes;
        });
    }

    // Loads the index file of a gram, or of a file in parts the part that holds it; gives its
    // name.
    function indexOf(gram) {
        var file = String(gram.file);
        return loadIndex(file).then(function () {
            var firstKeys = indexes[file].parts;
            if (!firstKeys) {
                return file;
            }
            var part = 0;
            while (part < firstKeys.length && firstKeys[part] <= gram.key) {
                ++part;
            }
            var name = file + "-" + part;
            return loadIndex(name).then(function () {
                return name;
            });
        });
    }

    function blocksOf(gram) {
        return indexOf(gram).then(function (file) {
            var entry = entriesOf(file).get(gram.key);
            return entry ? decode(file, gram.key, entry) : new Int32Array(0);
        });
    }

    function intersect(lists) {
        lists.sort(function (a, b) {
            return a.length - b.length;
        });
        var result = lists[0];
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

    // The blocks of a that b does not hold, in order.
    function difference(a, b) {
        var kept = [], at = 0;
        for (var i = 0; i < a.length; ++i) {
            while (at < b.length && b[at] < a[i]) {
                ++at;
            }
            if (at === b.length || b[at] !== a[i]) {
                kept.push(a[i]);
            }
        }
        return kept;
    }

    // A pair's blocks that hold it more than once, and those that hold it once with its residues.
    function splitByPlace(all) {
        var repeated = [], once = [], residues = [];
        for (var i = 0; i < all.length; ++i) {
            if (all.residues[i] < 0) {
                repeated.push(all[i]);
            } else {
                once.push(all[i]);
                residues.push(all.residues[i]);
            }
        }
        once.residues = residues;
        return {repeated: repeated, once: once};
    }

    // The blocks that hold the left pair once and the right pair once, where both residues are
    // known, right after it.
    function onceInTurn(left, right) {
        var kept = [], at = 0;
        for (var i = 0; i < left.length; ++i) {
            while (at < right.length && right[at] < left[i]) {
                ++at;
            }
            if (at < right.length && right[at] === left[i] &&
                (!left.residues || !right.residues ||
                 right.residues[at] === ((left.residues[i] + 1) & 7))) {
                kept.push(left[i]);
            }
        }
        return kept;
    }

    // The blocks of either, in order.
    function union(a, b) {
        var merged = [], i = 0, j = 0;
        while (i < a.length || j < b.length) {
            if (j === b.length || (i < a.length && a[i] < b[j])) {
                merged.push(a[i++]);
            } else {
                if (i < a.length && a[i] === b[j]) {
                    ++i;
                }
                merged.push(b[j++]);
            }
        }
        return merged;
    }

    // The blocks in which a query of three characters or more may start. Its first characters
    // (those that every block holding a match holds too) are looked up three at a time: a block
    // may hold the three only if it holds them as a triple, or holds each of their two pairs just
    // once (where the export keeps no triple), the second right after the first. A few places
    // spread over the query mostly leave few blocks but its own; the others are looked up only
    // where they do not, since every place costs index files.
    function candidatesOf(folded) {
        var span = Math.min(folded.length, OVERLAP + 1);
        var places = [];
        for (var at = 0; at + 3 <= span; ++at) {
            places.push(at);
        }
        var first = distinct([0, places.length - 1, (places.length - 1) >> 1]);
        var rest = places.filter(function (at) {
            return first.indexOf(at) < 0;
        });
        var pairs = {}, known = {};
        function pairAt(at) {
            if (!(at in pairs)) {
                pairs[at] = blocksOf(gramAt(PAIR, folded, at)).then(function (all) {
                    if (all.residues) {
                        return splitByPlace(all);
                    }
                    return blocksOf(gramAt(REPEATED_PAIR, folded, at)).then(function (repeated) {
                        return {repeated: repeated, once: difference(all, repeated)};
                    });
                }).then(function (split) {
                    known[at] = split;
                    return split;
                });
            }
            return pairs[at];
        }
        function blocksAt(at) {
            return Promise.all([pairAt(at), pairAt(at + 1)]).then(function (both) {
                var left = both[0], right = both[1];
                if (left.repeated.length === 0 && right.repeated.length === 0) {
                    return onceInTurn(left.once, right.once);
                }
                return blocksOf(gramAt(TRIPLE, folded, at)).then(function (triple) {
                    return union(triple, onceInTurn(left.once, right.once));
                });
            });
        }
        return Promise.all(first.map(blocksAt)).then(function (lists) {
            var candidates = placesAgree(intersect(lists), folded, span, known);
            if (candidates.length <= 2 * PAGE || rest.length === 0) {
                return candidates;
            }
            return Promise.all(rest.map(blocksAt)).then(function (more) {
                return placesAgree(intersect(more.concat([candidates])), folded, span, known);
            });
        });
    }

    // The candidates that may hold the query where the pairs looked up (known, by place) stand in
    // them: a pair that a block holds once stands there at the place of the match plus its own
    // place, so it cannot be held once where the query holds it twice, and the residues of the
    // pairs held once must all tell the same place of the match.
    function placesAgree(candidates, folded, span, known) {
        var head = folded.slice(0, span);
        var walks = Object.keys(known).map(Number).map(function (at) {
            var pair = head.substr(at, 2);
            return {at: at, once: known[at].once, next: 0,
                    twice: head.indexOf(pair) !== head.lastIndexOf(pair)};
        });
        return candidates.filter(function (block) {
            var start = -1;
            for (var w = 0; w < walks.length; ++w) {
                var walk = walks[w], once = walk.once;
                while (walk.next < once.length && once[walk.next] < block) {
                    ++walk.next;
                }
                if (walk.next === once.length || once[walk.next] !== block) {
                    continue;
                }
                if (walk.twice) {
                    return false;
                }
                if (once.residues) {
                    var place = (once.residues[walk.next] - walk.at) & 7;
                    if (start >= 0 && place !== start) {
                        return false;
                    }
                    start = place;
                }
            }
            return true;
        });
    }

    function distinct(places) {
        return places.filter(function (place, at) {
            return places.indexOf(place) === at;
        });
    }

    // The first block of each message among blocks, in order.
    function firstOfEachMessage(blocks) {
        var firsts = [], last = -1;
        for (var i = 0; i < blocks.length; ++i) {
            var message = meta.messageOf[blocks[i]];
            if (message !== last) {
                firsts.push(blocks[i]);
                last = message;
            }
        }
        return firsts;
    }

    function textOf(block) {
        var rank = meta.messageOf[block];
        var path = "search/t/" + (meta.messages - 1 - rank) + "-" + (block - meta.first[rank]) + ".js";
        return load(path, function () {
            return block in texts;
        }).then(function () {
            return texts[block];
        });
    }

    // The text of a message from the start of a block to its end, for a query too long to be
    // sure to end in the block's own file.
    function textFrom(block) {
        var end = meta.first[meta.messageOf[block] + 1];
        var blocks = [];
        for (var b = block; b < end; ++b) {
            blocks.push(textOf(b));
        }
        return Promise.all(blocks).then(function (entries) {
            var text = entries.map(function (entry, n) {
                return n + 1 < entries.length ? entry.text.slice(0, entry.own) : entry.text;
            }).join("");
            return entry(entries[0], text);
        });
    }

    // One query's results as far as they have been checked. A query of one or two characters
    // looks up grams that hold it whole, so its candidates are exactly its messages; a longer
    // one's candidates are blocks, checked one by one before their message counts.
    function Search(query) {
        this.query = query;
        this.folded = fold(query);
        this.candidates = null;
        this.checked = 0;
        this.found = [];
        this.foundIn = {};
        this.exact = this.folded.length <= 2;
        this.cancelled = false;
        this.queue = Promise.resolve();
    }

    Search.prototype.start = function () {
        var search = this, folded = search.folded;
        return loadMeta()
            .then(function () {
                if (search.exact) {
                    return blocksOf(gramAt(folded.length === 1 ? CHARACTER : PAIR, folded, 0))
                        .then(firstOfEachMessage);
                }
                return candidatesOf(folded);
            })
            .then(function (candidates) {
                search.candidates = candidates;
            });
    };

    // The number of matching messages when known, else null.
    Search.prototype.count = function () {
        if (this.exact || this.complete()) {
            return this.exact ? this.candidates.length : this.found.length;
        }
        return null;
    };

    Search.prototype.complete = function () {
        return this.checked === this.candidates.length;
    };

    Search.prototype.check = function (block) {
        var search = this;
        return textOf(block).then(function (entry) {
            var at = entry.folded().indexOf(search.folded);
            var last = block + 1 === meta.first[meta.messageOf[block] + 1];
            if (at >= 0 || search.folded.length <= OVERLAP + 1 || last) {
                return at >= 0 ? {entry: entry, at: at} : null;
            }
            return textFrom(block).then(function (whole) {
                at = whole.folded().indexOf(search.folded);
                return at >= 0 ? {entry: whole, at: at} : null;
            });
        });
    };

    // Checks candidates, a page at a time, until wanted messages are found or none are left.
    Search.prototype.ensure = function (wanted) {
        var search = this;
        function step() {
            if (search.cancelled || search.found.length >= wanted || search.complete()) {
                return search.found;
            }
            // Each message's first unchecked candidate, as many as may be wanted.
            var batch = [], messages = {};
            var room = Math.min(PAGE, Math.max(1, wanted - search.found.length));
            for (; search.checked < search.candidates.length && batch.length < room; ) {
                var block = search.candidates[search.checked];
                var message = meta.messageOf[block];
                if (message in messages) {
                    break;
                }
                ++search.checked;
                if (!(message in search.foundIn)) {
                    messages[message] = true;
                    batch.push(block);
                }
            }
            return Promise.all(batch.map(function (block) {
                return search.check(block);
            })).then(function (results) {
                if (search.cancelled) {
                    return search.found;
                }
                results.forEach(function (result, n) {
                    if (result) {
                        search.foundIn[meta.messageOf[batch[n]]] = true;
                        search.found.push(result);
                    }
                });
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

    // A block's entry with the message's fields and a text.
    function entry(fields, text, own) {
        var folded = null;
        return {
            folder: fields.folder, category: fields.category, date: fields.date,
            title: fields.title, text: text, own: own,
            folded: function () {
                return folded === null ? (folded = fold(text)) : folded;
            }
        };
    }

    var api = {
        // Called by the data files.
        meta: function (messages, files, blockCounts) {
            var first = new Int32Array(messages + 1), rank = 0;
            for (var at = 0; at < blockCounts.length; ) {
                var run = 1;
                if (blockCounts.charAt(at) === "*") {
                    var end = blockCounts.indexOf("*", at + 1);
                    run = parseInt(blockCounts.slice(at + 2, end), 10);
                    ++at;
                }
                var blocks = digitOf[blockCounts.charCodeAt(at)] + 1;
                for (var n = 0; n < run; ++n, ++rank) {
                    first[rank + 1] = first[rank] + blocks;
                }
                at = run > 1 ? end + 1 : at + 1;
            }
            var messageOf = new Int32Array(first[messages]);
            for (rank = 0; rank < messages; ++rank) {
                messageOf.fill(rank, first[rank], first[rank + 1]);
            }
            meta = {messages: messages, files: files, blocks: first[messages], first: first,
                    messageOf: messageOf};
        },
        index: function (file, keyParameter, grams, bits, firstKey) {
            indexes[file] = {keyParameter: keyParameter, grams: grams, bits: bits,
                             firstKey: firstKey, entries: null};
        },
        parts: function (file, firstKeys) {
            indexes[file] = {parts: firstKeys};
        },
        text: function (ordinal, block, folder, category, date, title, text, own) {
            var fields = {folder: folder, category: category, date: date, title: title};
            texts[meta.first[meta.messages - 1 - ordinal] + block] = entry(fields, text, own);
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
            noAddress: "\u6d4f\u89c8\u5668\u4e0d\u5141\u8bb8\u628a\u67e5\u8be2\u5199\u5165\u5730\u5740\u3002",
            damaged: "\u641c\u7d22\u6587\u4ef6\u5df2\u635f\u574f\uff0c" +
                "\u8bf7\u91cd\u65b0\u5bfc\u51fa\u3002"  // 搜索文件已损坏，请重新导出。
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

        function refused(error) {
            showStatus(error && error.damaged ? T.damaged : T.refused);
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
                .catch(function (error) {
                    if (search === current) {
                        refused(error);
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
