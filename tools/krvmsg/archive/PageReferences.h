// A message's page as the archive keeps it: read with the store's HTML tokenizer, every reference
// that a browser would load by itself, or follow to another computer's files, rewritten so that
// the page names nothing outside its own folder.
#pragma once

#include <string>
#include <string_view>

namespace krvmsg::archive {

// The page (GBK) with its references made the archive's:
// - an attribute that the browser loads an address from by itself (src, srcset, href but a
//   link's, background, poster, data, xlink:href, xml:base, manifest, codebase, ...) stays only
//   when it names the page set beside the page or a data picture (IsOwnReference), a <param>'s
//   value when it names an address; any other is removed, and so is an iframe's srcdoc;
// - a link's href that opens a file or another computer's share (OpensAFile) is removed;
// - style sheets (<style> elements, and any attribute with a url(...) in it) keep only their own
//   addresses (KeepOwnStyleReferences);
// - <meta http-equiv="refresh">, and SVG animations of an address attribute, lose what makes
//   them act; Internet Explorer's conditional comments become empty comments;
// - a "<" inside the text of a raw-text element (script, style, title, ...) is written so that
//   it opens no tag, also where an SVG or MathML element makes the browser read tags there.
// Everything else keeps its bytes.
std::string KeepOwnReferences(std::string_view page);

}  // namespace krvmsg::archive
