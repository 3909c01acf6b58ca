#pragma once
// A canonical text of a presentation model, for comparing two documents line by line: the slide size
// and show settings, then every master with its layouts, the notes master, and every slide with its
// notes page. Pages are named by their place (master 1, layout 1.2, slide 3; layouts in the order the
// slides first use them), never by editor ids, so
// that a document and the same document saved and opened again give the same text.
//
// Each page is one header line followed by indented lines of its properties; the page writers are
// separate functions so that further sections (objects, text) join a page without changing the rest.
#include <string>

class CPDoc;
class CPSlide;

namespace vldump {

/// The whole document.
std::string Dump(CPDoc& doc);

/// One page's properties (without its header line), each line starting with `indent`: follow flags,
/// layout kind and record, colour scheme, background, transition.
std::string DumpPage(const CPSlide& page, const std::string& indent);

}  // namespace vldump
