// Writing element trees: children in schema order (the order the tree keeps), known attributes in
// schema order followed by foreign ones, the namespaces declared once on the root with their
// conventional prefixes, characters XML 1.0 cannot carry replaced by U+FFFD.
#include <algorithm>
#include <map>
#include <set>

#include "platform/xml/Sbind.h"

namespace sbind {

// Saving takes two passes over the tree. Collect first records the namespaces in use, then Write
// settles the prefixes at the root and appends the markup to one string, so Collect must have run
// before Write. WriteTree drives both and hands the finished string to the stream in a single
// write. load_node_as sends the same output back through the loader to bind a node as another
// type. RepairVml stands apart: it scans raw text from left to right and never touches an element.
class TreeWriter {
public:
  std::string out;

  void Document(const Element& root) {
    out.reserve(4096);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    Collect(root);
    Write(root, true);
  }

  void Fragment(const Element& root) {
    Collect(root);
    Write(root, true);
  }

private:
  // Indexed by namespace id. ns::foreign (0xffff) lies far outside the array, so Use must branch
  // it off before indexing.
  bool used_[ns::count] = {};
  // Sorted by URI, so declarations and generated prefixes come out in URI order, whatever the
  // order in the tree.
  std::map<std::string, std::string> foreign_;  // URI -> prefix written
  std::set<std::string> taken_;

  // The first prefix met for a foreign URI wins; later ones for the same URI are ignored. The xml
  // prefix is built into XML and needs no declaration.
  void Use(std::uint16_t id, std::string_view uri, std::string_view prefix) {
    if (id == ns::none || id == ns::xml) return;
    if (id != ns::foreign) {
      used_[id] = true;
      return;
    }
    // An empty URI cannot be bound to a prefix. It gets no entry, and PrefixOf then yields an
    // unprefixed name.
    if (uri.empty() || foreign_.count(std::string(uri))) return;
    std::string p(prefix);
    foreign_.emplace(std::string(uri), p);  // prefixes are settled after the known ones
  }

  void Collect(const Element& e) {
    if (e.is_text_) return;
    Use(e.ns_, e.ns_uri(), e.prefix());
    for (std::size_t i = 0; i < e.attrs_.size(); ++i) {
      AttributeView a = e.attribute(i);
      Use(a.ns, a.ns_uri, a.prefix);
    }
    for (const auto& c : e.children_) Collect(*c.elem);
  }

  // Known prefixes are claimed first, so a clash always renames the foreign one. If two foreign
  // URIs both ask for "x", the first in URI order keeps it and the second becomes "ns1", or "ns2"
  // if "ns1" is taken.
  void Settle() {
    for (std::uint16_t i = 1; i < ns::count; ++i)
      if (used_[i]) taken_.insert(Namespace(i).prefix);
    taken_.insert("xml");
    taken_.insert("xmlns");
    int n = 0;
    for (auto& [uri, prefix] : foreign_) {
      // An empty prefix is replaced too: a default namespace on the root would capture unqualified
      // elements and would not apply to attributes.
      if (prefix.empty() || taken_.count(prefix) || prefix.find(':') != std::string::npos)
        do prefix = "ns" + std::to_string(++n);
        while (taken_.count(prefix));
      taken_.insert(prefix);
    }
  }

  // The view points into foreign_, so it holds only while the map's entries stay as Settle left
  // them.
  std::string_view PrefixOf(std::uint16_t id, std::string_view uri) const {
    if (id == ns::none) return {};
    if (id != ns::foreign) return Namespace(id).prefix;
    auto it = foreign_.find(std::string(uri));
    return it == foreign_.end() ? std::string_view() : std::string_view(it->second);
  }

  void Name(std::uint16_t id, std::string_view uri, std::string_view local) {
    std::string_view p = PrefixOf(id, uri);
    if (!p.empty()) {
      out += p;
      out += ':';
    }
    out += local;
  }

  void Write(const Element& e, bool root) {
    if (e.is_text_) {
      Escape(e.text_utf8(), false);
      return;
    }
    // Must come before the first Name call, which already needs the final prefix of the root
    // itself.
    if (root) Settle();
    out += '<';
    Name(e.ns_, e.ns_uri(), e.local_name());
    if (root) {
      for (std::uint16_t i = 1; i < ns::count; ++i)
        if (used_[i] && i != ns::xml) {
          out += " xmlns:";
          out += Namespace(i).prefix;
          out += "=\"";
          Escape(Namespace(i).uri, true);
          out += '"';
        }
      for (auto& [uri, prefix] : foreign_) {
        out += " xmlns:";
        out += prefix;
        out += "=\"";
        Escape(uri, true);
        out += '"';
      }
    }
    // Known attributes in schema order, then the foreign ones in the order read.
    const std::size_t n = e.attrs_.size();
    if (n) {
      // Up to 64 attributes are sorted by index without a heap allocation.
      int order[64];
      std::vector<int> big;
      int* idx = order;
      if (n > 64) {
        big.resize(n);
        idx = big.data();
      }
      for (std::size_t i = 0; i < n; ++i) idx[i] = static_cast<int>(i);
      // Two foreign attributes compare as equal, and the stable sort then keeps their order. Slots
      // 3, -1, 0, -1 give the index order 2, 0, 1, 3.
      std::stable_sort(idx, idx + n, [&](int a, int b) {
        int sa = e.attrs_[a].slot, sb = e.attrs_[b].slot;
        if (sa < 0 || sb < 0) return sa >= 0 && sb < 0;
        return sa < sb;
      });
      for (std::size_t k = 0; k < n; ++k) {
        AttributeView a = e.attribute(static_cast<std::size_t>(idx[k]));
        out += ' ';
        Name(a.ns, a.ns_uri, a.local);
        out += "=\"";
        Escape(a.value, true);
        out += '"';
      }
    }
    if (e.children_.empty() && e.text_size_ == 0) {
      out += "/>";
      return;
    }
    out += '>';
    // The element's own text goes before all its children; text between children lives in text
    // nodes, which the loop below writes in place.
    Escape(e.text_utf8(), false);
    for (const auto& c : e.children_) Write(*c.elem, false);
    out += "</";
    Name(e.ns_, e.ns_uri(), e.local_name());
    out += '>';
  }

  // Escapes markup and replaces what XML 1.0 cannot carry (controls other than tab, line feed and
  // carriage return, broken UTF-8, encoded surrogates, U+FFFE/U+FFFF) by U+FFFD.
  void Escape(std::string_view s, bool attribute) {
    static const char kReplacement[] = "\xEF\xBF\xBD";
    // Bytes from start up to i are accepted but not yet copied. Flush appends them in one go, and
    // every replacement must move start past the bytes it stands for.
    std::size_t i = 0, start = 0;
    auto flush = [&](std::size_t end) { out.append(s.data() + start, end - start); };
    while (i < s.size()) {
      unsigned char c = static_cast<unsigned char>(s[i]);
      if (c >= 0x20 && c < 0x80 && c != '&' && c != '<' && c != '>' && c != '"') {
        ++i;
        continue;
      }
      if (c < 0x80) {
        flush(i);
        // Parsers turn a literal tab or line feed in an attribute value into a space, and a
        // literal carriage return anywhere into a line feed. Character references survive both.
        // Escaping '>' also keeps "]]>" out of text.
        switch (c) {
          case '&': out += "&amp;"; break;
          case '<': out += "&lt;"; break;
          case '>': out += "&gt;"; break;
          case '"': out += attribute ? "&quot;" : "\""; break;
          case '\t': out += attribute ? "&#x9;" : "\t"; break;
          case '\n': out += attribute ? "&#xA;" : "\n"; break;
          case '\r': out += "&#xD;"; break;
          default: out += kReplacement; break;
        }
        start = ++i;
        continue;
      }
      // A multi-byte sequence: check it.
      std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
      // Length 0 covers stray continuation bytes and the leads C0 and C1, which could only start
      // overlong forms. The size test keeps the reads below inside s.
      bool ok = len != 0 && c <= 0xF4 && i + len <= s.size();
      for (std::size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
      if (ok) {
        unsigned char c1 = static_cast<unsigned char>(s[i + 1]);
        if (len == 3 && c == 0xE0 && c1 < 0xA0) ok = false;                 // overlong
        if (len == 3 && c == 0xED && c1 >= 0xA0) ok = false;                // surrogate
        if (len == 4 && c == 0xF0 && c1 < 0x90) ok = false;                 // overlong
        if (len == 4 && c == 0xF4 && c1 >= 0x90) ok = false;                // beyond U+10FFFF
        // The mask drops the lowest bit, so BE and BF both match: EF BF BE and EF BF BF are
        // refused.
        if (len == 3 && c == 0xEF && c1 == 0xBF && (static_cast<unsigned char>(s[i + 2]) & 0xFE) == 0xBE)
          ok = false;                                                       // U+FFFE, U+FFFF
      }
      if (ok) {
        i += len;
        continue;
      }
      // Only one byte is given up, and scanning resumes at the next. A text ending in the cut
      // sequence E2 82 therefore yields two replacement characters.
      flush(i);
      out += kReplacement;
      start = ++i;
    }
    flush(i);
  }
};

namespace {
void Emit(vlo::Stream* stream, const std::string& text) {
  if (!stream->Write(text.data(), text.size()))
    throw exception("writing the part failed" + (stream->Name().empty() ? std::string() : ": " + stream->Name()));
}
}  // namespace

namespace sax {

namespace {
// False means a null argument; other failures throw. The text is complete before Emit runs, so an
// exception while building it leaves the stream untouched.
bool WriteTree(const Element* root, vlo::Stream* stream, bool declaration) {
  if (!root || !stream) return false;
  if (root->local_name().empty()) throw exception("an element without a name cannot be written");
  TreeWriter w;
  if (declaration) w.Document(*root);
  else w.Fragment(*root);
  Emit(stream, w.out);
  return true;
}
}  // namespace

bool save_element(impl::IOSCOPE*, void*, const char*, const Element* element, vlo::Stream* stream) {
  return WriteTree(element, stream, true);
}

// VML drawing parts are written without a declaration, as other producers write them.
bool vml_save_node_tree(impl::IOSCOPE*, void*, const Element* root, vlo::Stream* stream) {
  return WriteTree(root, stream, false);
}

// Going through text lets the loader match every name against the type table of the target again.
// The writer is declared before the stream and so outlives it, keeping its text available during
// the load.
bool load_node_as(impl::IOSCOPE* scope, const Element& node, Element* into) {
  if (!into) return false;
  TreeWriter w;
  w.Document(node);
  vlo::smart_pointer<vlo::Stream> s = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(w.out));
  // A target that already has a name keeps it; only an unnamed one takes the name of the node.
  if (into->local_name().empty()) into->SetQName(node.ns_uri(), node.prefix(), node.local_name());
  return load_element_here(scope, nullptr, s.get(), into);
}

// The VML pre-pass. Legacy drawing parts are written with HTML habits: attribute values without
// quotes, <br> without its end, bare '&'. The pass rewrites them into well-formed XML and leaves
// everything else byte for byte.
std::string RepairVml(std::string_view in) {
  std::string out;
  out.reserve(in.size() + in.size() / 16);
  auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  // Bytes from 0x80 up count as name characters, so multi-byte UTF-8 names are not split.
  auto is_name = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == ':' || c == '_' || c == '-' || c == '.' ||
           static_cast<unsigned char>(c) >= 0x80;
  };
  // Tests the form only, without looking up the name. "&#12;" passes, while "&#;", "&#x;" and
  // "&b=1" fail for want of a digit or the semicolon.
  auto amp = [&](std::size_t i) {
    // A real reference: &name; &#123; &#x1F;
    std::size_t j = i + 1;
    if (j < in.size() && in[j] == '#') {
      ++j;
      bool hex = j < in.size() && (in[j] == 'x' || in[j] == 'X');
      if (hex) ++j;
      std::size_t d = j;
      while (j < in.size() && (hex ? std::isxdigit(static_cast<unsigned char>(in[j])) : std::isdigit(static_cast<unsigned char>(in[j])))) ++j;
      return j > d && j < in.size() && in[j] == ';';
    }
    std::size_t d = j;
    while (j < in.size() && std::isalnum(static_cast<unsigned char>(in[j]))) ++j;
    return j > d && j < in.size() && in[j] == ';';
  };
  // Output values always stand in double quotes, so a '"' from a single-quoted or unquoted value
  // must be escaped.
  auto value_char = [&](std::size_t i, char quote) {
    char c = in[i];
    if (c == '&' && !amp(i)) out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '"' && quote != '"') out += "&quot;";
    else out += c;
  };
  std::size_t i = 0;
  while (i < in.size()) {
    char c = in[i];
    if (c == '&') {
      // Only the ampersand is written here; the rest of a reference follows as ordinary text.
      out += amp(i) ? "&" : "&amp;";
      ++i;
      continue;
    }
    if (c != '<') {
      out += c;
      ++i;
      continue;
    }
    // Copies through the end mark, or through the end of the input when the mark is missing.
    auto copy_until = [&](std::string_view end) {
      std::size_t e = in.find(end, i);
      e = e == std::string_view::npos ? in.size() : e + end.size();
      out.append(in.substr(i, e - i));
      i = e;
    };
    // Comments and CDATA must be tested before the plain "<!" case, which would stop at the first
    // '>' inside them.
    if (in.compare(i, 4, "<!--") == 0) { copy_until("-->"); continue; }
    if (in.compare(i, 9, "<![CDATA[") == 0) { copy_until("]]>"); continue; }
    if (in.compare(i, 2, "<?") == 0) { copy_until("?>"); continue; }
    if (in.compare(i, 2, "<!") == 0) { copy_until(">"); continue; }
    bool end_tag = i + 1 < in.size() && in[i + 1] == '/';
    std::size_t j = i + (end_tag ? 2 : 1);
    std::size_t name_start = j;
    while (j < in.size() && is_name(in[j])) ++j;
    std::string_view name = in.substr(name_start, j - name_start);
    if (name.empty()) {  // a bare '<' in text
      out += "&lt;";
      ++i;
      continue;
    }
    // Lowercase serves the comparison only; the tag is written with its original case.
    std::string lower(name);
    for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    bool void_element = lower == "br" || lower == "hr";
    if (end_tag) {
      std::size_t e = in.find('>', j);
      e = e == std::string_view::npos ? in.size() : e + 1;
      if (!void_element) out.append(in.substr(i, e - i));  // </br> has no start to close
      i = e;
      continue;
    }
    out += '<';
    out += name;
    bool self_closed = false;
    // Start tags are rebuilt, not copied: <v:rect a='1'  b=2/> comes out as <v:rect a="1" b="2"/>.
    while (j < in.size()) {
      while (j < in.size() && is_space(in[j])) ++j;
      if (j >= in.size()) break;
      if (in[j] == '>') { ++j; break; }
      if (in[j] == '/' && j + 1 < in.size() && in[j + 1] == '>') { self_closed = true; j += 2; break; }
      std::size_t an = j;
      while (j < in.size() && !is_space(in[j]) && in[j] != '=' && in[j] != '>' && !(in[j] == '/' && j + 1 < in.size() && in[j + 1] == '>')) ++j;
      std::string_view attr = in.substr(an, j - an);
      // Happens at an '=' with no name before it. Skipping that character keeps the loop moving.
      if (attr.empty()) { ++j; continue; }
      // Looks past spaces for '=' without moving j, so in "nowrap b=1" the first name gets an
      // empty value and b is still read as its own attribute.
      std::size_t k = j;
      while (k < in.size() && is_space(in[k])) ++k;
      out += ' ';
      out += attr;
      out += "=\"";
      if (k < in.size() && in[k] == '=') {
        j = k + 1;
        while (j < in.size() && is_space(in[j])) ++j;
        if (j < in.size() && (in[j] == '"' || in[j] == '\'')) {
          char q = in[j++];
          while (j < in.size() && in[j] != q) value_char(j++, q);
          if (j < in.size()) ++j;
        } else {
          while (j < in.size() && !is_space(in[j]) && in[j] != '>') {
            // A slash ends an unquoted value only when '>' follows: src=a/b/> gives the value
            // "a/b" and a self-closed tag.
            if (in[j] == '/' && j + 1 < in.size() && in[j + 1] == '>') break;
            value_char(j++, '\'');
          }
        }
      }
      out += '"';
    }
    // A <br> or <hr> is closed here, which is why its end tag is dropped above. A tag cut off by
    // the end of input still gets its '>'.
    out += (self_closed || void_element) ? "/>" : ">";
    i = j;
  }
  return out;
}

}  // namespace sax
}  // namespace sbind
