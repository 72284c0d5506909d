// The addresses in a message's style sheets (a <style> element, a style attribute, an SVG
// attribute such as filter="url(...)"), read as a browser's style sheet parser reads them, with
// their escapes undone.
#pragma once

#include <string>

namespace krvmsg::archive {

// Rewrites css (GBK) so that every address the browser would load from it names the message's
// own files or a data picture (see IsOwnReference): url(...), and a string where a style sheet
// takes one for an address (@import, image-set(), src(), image()). Any other becomes "none",
// which loads nothing; so do Internet Explorer's expression() and AlphaImageLoader filters, which
// run or load. True when anything changed.
bool KeepOwnStyleReferences(std::string& css);

}  // namespace krvmsg::archive
