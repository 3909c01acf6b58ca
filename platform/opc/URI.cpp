/*
 * Turns relationship targets into absolute part names and back, and decides which names are
 * acceptable. ResolveTarget decodes the target, applies it to the source part's folder segment by
 * segment, and passes the result through CheckPartName, so both share one set of rules.
 * RelativeTarget goes the other way and expects absolute part names. The helpers that split text
 * return views into their argument, which must stay alive while the segments are in use.
 */
#include "platform/opc/URI.h"

#include <charconv>
#include <vector>

#include "platform/base/Utf.h"

namespace opc {

// "a.tar.gz" gives "gz" and ".rels" gives "rels"; a name ending in a dot gives an empty extension,
// just as one without a dot does.
std::u16string FileName::ext() const {
  auto dot = full_.rfind(u'.');
  return dot == std::u16string::npos ? std::u16string() : full_.substr(dot + 1);
}

std::u16string URI::last() const {
  auto slash = text_.rfind(u'/');
  return slash == std::u16string::npos ? text_ : text_.substr(slash + 1);
}

namespace {

// Two hexadecimal digits as a byte.
bool HexByte(char16_t hi, char16_t lo, char* out) {
  // Checked before narrowing: U+0141 cut to a char would be 0x41, "A", and pass as a hex digit.
  if (hi > 0x7F || lo > 0x7F) return false;
  const char digits[2] = {static_cast<char>(hi), static_cast<char>(lo)};
  unsigned value = 0;
  auto [end, ec] = std::from_chars(digits, digits + 2, value, 16);
  // The end test refuses pairs such as "4G", where from_chars succeeds after one digit.
  if (ec != std::errc() || end != digits + 2) return false;
  *out = static_cast<char>(value);
  return true;
}

// Decodes %XX escapes as UTF-8 bytes; a malformed escape stays as it stands.
std::u16string PercentDecode(std::u16string_view text) {
  if (text.find(u'%') == std::u16string_view::npos) return std::u16string(text);
  std::u16string out;
  std::string pending;  // bytes of consecutive escapes
  auto flush = [&] {
    // Adjacent escapes are converted together because one character can span several: %C3%A9 is
    // the two bytes of a single "é", and neither is valid UTF-8 alone.
    if (!pending.empty()) out += base::Utf8ToUtf16(pending);
    pending.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char byte = 0;
    if (text[i] == u'%' && i + 2 < text.size() && HexByte(text[i + 1], text[i + 2], &byte)) {
      pending.push_back(byte);
      i += 2;
    } else {
      flush();
      out.push_back(text[i]);
    }
  }
  flush();
  return out;
}

bool HasScheme(std::u16string_view t) {
  // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":" ; a drive letter "C:" is one too.
  if (t.empty() || !((t[0] >= u'a' && t[0] <= u'z') || (t[0] >= u'A' && t[0] <= u'Z'))) return false;
  for (std::size_t i = 1; i < t.size(); ++i) {
    char16_t c = t[i];
    if (c == u':') return true;
    bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+' ||
              c == u'-' || c == u'.';
    // A slash ends the search, so "a/b:c" has no scheme.
    if (!ok) return false;
  }
  return false;
}

bool HasControl(std::u16string_view t) {
  for (char16_t c : t)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

std::vector<std::u16string_view> Split(std::u16string_view text) {
  std::vector<std::u16string_view> out;
  std::size_t start = 0;
  // The test is <= so that a trailing slash yields a last empty segment: "/ppt/" splits into "",
  // "ppt", "". Empty text yields one empty segment.
  while (start <= text.size()) {
    auto slash = text.find(u'/', start);
    if (slash == std::u16string_view::npos) slash = text.size();
    out.push_back(text.substr(start, slash - start));
    start = slash + 1;
  }
  return out;
}

std::u16string_view Folder(std::u16string_view part) {
  auto slash = part.rfind(u'/');
  return slash == std::u16string_view::npos ? std::u16string_view() : part.substr(0, slash + 1);
}

}  // namespace

NameError CheckPartName(std::u16string_view name) {
  if (name.empty() || name == u"/") return NameError::empty;
  if (HasControl(name)) return NameError::bad_character;
  if (name[0] != u'/' || name.find(u'\\') != std::u16string_view::npos || HasScheme(name.substr(1)))
    return NameError::absolute_path;
  int depth = 0;
  for (auto seg : Split(name.substr(1))) {
    // `depth` only separates the two errors: "/../a" leaves the package, while "/a/../b" stays
    // inside but still has a bad segment.
    if (seg == u".." && depth == 0) return NameError::leaves_package;
    if (seg.empty() || seg == u"." || seg == u"..") return NameError::bad_segment;
    ++depth;
  }
  return NameError::none;
}

// From "/ppt/slides/slide1.xml", the target "../media/image1.png" starts with the stack ppt,
// slides; ".." pops slides, and the result is "/ppt/media/image1.png". Every failure returns an
// empty string, and `error` may be null.
std::u16string ResolveTarget(std::u16string_view source_part, std::u16string_view target, NameError* error,
                             bool decode_escapes) {
  auto fail = [&](NameError e) {
    if (error) *error = e;
    return std::u16string();
  };
  if (error) *error = NameError::none;
  // The fragment is cut before decoding, so an escaped "%23" survives as a "#" in the name.
  if (auto hash = target.find(u'#'); hash != std::u16string_view::npos) target = target.substr(0, hash);
  if (target.empty()) return fail(NameError::empty);
  std::u16string decoded = decode_escapes ? PercentDecode(target) : std::u16string(target);
  // This and the next check look at the decoded text, so that "%00" or "%5C" cannot slip past in
  // escaped form.
  if (HasControl(decoded)) return fail(NameError::bad_character);
  // File paths ("C:\x", "\\server\share", "file:///etc") and URLs are not part names.
  if (HasScheme(decoded) || decoded.find(u'\\') != std::u16string::npos || decoded.starts_with(u"//"))
    return fail(NameError::absolute_path);

  std::vector<std::u16string_view> stack;
  if (decoded[0] != u'/') {
    for (auto seg : Split(Folder(source_part)))
      if (!seg.empty()) stack.push_back(seg);
  }
  for (auto seg : Split(decoded)) {
    if (seg.empty() || seg == u".") continue;
    if (seg == u"..") {
      if (stack.empty()) return fail(NameError::leaves_package);
      stack.pop_back();
      continue;
    }
    stack.push_back(seg);
  }
  if (stack.empty()) return fail(NameError::empty);
  std::u16string out;
  for (auto seg : stack) {
    out += u'/';
    out += seg;
  }
  // Joining can expose what the earlier test could not see: "./c:/x" has no scheme as written, but
  // becomes "/c:/x", which is refused here.
  if (auto e = CheckPartName(out); e != NameError::none) return fail(e);
  return out;
}

std::u16string RelativeTarget(std::u16string_view source_part, std::u16string_view target_part) {
  auto from = Split(Folder(source_part));
  auto to = Split(target_part);
  // Both start with an empty segment (the root); the folder ends with one too.
  if (!from.empty() && from.back().empty()) from.pop_back();
  // From "/ppt/slides/slide1.xml" to "/ppt/media/image1.png" the common segments are "" and "ppt",
  // so one "../" is followed by "media/image1.png". The bound common + 1 keeps the target's file
  // name out of the match, so it is always written.
  std::size_t common = 0;
  while (common < from.size() && common + 1 < to.size() && from[common] == to[common]) ++common;
  std::u16string out;
  for (std::size_t i = common; i < from.size(); ++i) out += u"../";
  for (std::size_t i = common; i < to.size(); ++i) {
    out += to[i];
    if (i + 1 < to.size()) out += u'/';
  }
  return out;
}

std::u16string PartNameKey(std::u16string_view name) { return base::ToLower(name); }

}  // namespace opc
