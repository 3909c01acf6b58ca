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
class CPTextStyle;

namespace vldump {

/// The whole document (after the show settings, the document's default text style).
std::string Dump(CPDoc& doc);

/// One page's properties (without its header line), each line starting with `indent`: follow flags,
/// layout kind and record, colour scheme, background, transition, then the page's own text styles
/// (DumpTextStyles) and its objects (DumpObjects).
std::string DumpPage(const CPSlide& page, const std::string& indent);

/// The page's drawings in drawing order (bottom first), groups followed by their members one step
/// further in. Each is named by place ("object 3", "object 3.2") and has a header line (kind, shape
/// type, bounds left,top,right,bottom in points to 0.01, rotation, flips), then, where present:
/// "placeholder type= area= index=", one line per property section of its own attribute set ("adjust",
/// "fill", "line", "shadow", "geometry", "text-frame", ... as id=hex value; the picture id shown as
/// the picture's format, size and byte hash), "connector routing= start=x,y [on object N site S]
/// end=...", the text body ("text kind= anchor= autofit= field= \"...\"" with "para", "chars", "lang"
/// runs, adjacent equal runs joined, fonts by name, and "ruler") and "members N".
std::string DumpObjects(const CPSlide& page, const std::string& indent);

/// The text styles a page owns (masters), by text type 0 to 8: "text-style type= levels=" then a
/// "level L chars ..." and "level L para ..." line for each level present.
std::string DumpTextStyles(const CPSlide& page, const std::string& indent);
std::string DumpTextStyle(const CPTextStyle& style, CPDoc* doc, const std::string& indent);

}  // namespace vldump
