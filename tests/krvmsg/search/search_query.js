// Runs the archive's search script as the search page does, over an archive on the disk: each
// line of the standard input is a query (a JSON string); each line of the output tells the count
// shown once the search is complete, then the folders of the messages found, in the order shown.
// Fails when a count shown early differs, or an excerpt marks anything but the query.
// Usage: node search_query.js SEARCH_JS ARCHIVE
"use strict";
const fs = require("fs");
const path = require("path");
const vm = require("vm");

const [script, archive] = process.argv.slice(2);
const gbk = new TextDecoder("gbk");
vm.runInThisContext(fs.readFileSync(script, "utf8"), {filename: script});
const krvSearch = globalThis.krvSearch;
// The page's loader adds a <script> element; here the file runs at once, read as the page reads it.
krvSearch.setLoader((file) => {
    try {
        vm.runInThisContext(gbk.decode(fs.readFileSync(path.join(archive, file))), {filename: file});
        return Promise.resolve();
    } catch (error) {
        return Promise.reject(error);
    }
});

async function answer(query) {
    const search = new krvSearch.Search(query);
    await search.start();
    const shownCount = search.count();
    const found = await search.ensure(Infinity);
    const count = search.count();
    if (shownCount !== null && shownCount !== count) {
        throw new Error(`the count shown at once, ${shownCount}, is not the count ${count}`);
    }
    for (const result of found) {
        const marked = krvSearch.excerpt(result, search.folded.length)[1];
        if (marked.toLowerCase() !== query.toLowerCase()) {
            throw new Error(`the excerpt marks ${JSON.stringify(marked)} for ${JSON.stringify(query)}`);
        }
    }
    return [count].concat(found.map((result) => result.entry.folder)).join(" ");
}

(async () => {
    const lines = fs.readFileSync(0, "utf8").split("\n").filter((line) => line !== "");
    for (const line of lines) {
        process.stdout.write((await answer(JSON.parse(line))) + "\n");
    }
})().catch((error) => {
    process.stderr.write(String(error && error.stack || error) + "\n");
    process.exit(1);
});
