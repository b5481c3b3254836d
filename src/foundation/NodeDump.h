#pragma once
// A readable dump of a node tree, one line per node and one per attribute,
// indented by level: the first thing to look at when an envelope converts
// wrongly, and a readable golden text for tests. Texts are converted from
// the system ANSI code page to UTF-8; control characters, quotes and
// backslashes are escaped. Walks the tree without recursion.

#include <string>

namespace tabrix {

class TXMLNodes;

// For example:
//   "Stamp" flags=0x0 tag=0 value=0 content="" data=0
//     @ "Opacity=128" slot=0
std::string NodeDump(TXMLNodes& root);

}  // namespace tabrix
