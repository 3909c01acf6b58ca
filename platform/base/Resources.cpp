/*
 * Looks up strings, menus, accelerator tables, images and named bytes. Strings come from a
 * tab-separated text compiled into the program, which is parsed once on the first lookup and then
 * only read. The other kinds start empty and are filled by the Register functions; a later
 * registration under the same id or name replaces the earlier one, and mutexes guard these
 * registries. Lookups return copies, but for images and named resources the copy holds a span that
 * still points at the registrant's bytes, which must therefore stay alive.
 */
#include "platform/base/Resources.h"

#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/base/Utf.h"
#include "vl_res_strings_en.h"

namespace base {

struct StringTable::Impl {
  std::unordered_map<std::uint32_t, std::u16string> strings;
};

StringTable::StringTable() : impl_(new Impl) {}
// The moved-from table gets a fresh empty Impl, so impl_ is never null and Size() or Find() still
// work on it.
StringTable::StringTable(StringTable&& o) noexcept : impl_(o.impl_) { o.impl_ = new Impl; }
StringTable& StringTable::operator=(StringTable&& o) noexcept {
  std::swap(impl_, o.impl_);
  return *this;
}
StringTable::~StringTable() { delete impl_; }

std::size_t StringTable::Size() const { return impl_->strings.size(); }

std::optional<std::u16string> StringTable::Find(std::uint32_t id) const {
  auto it = impl_->strings.find(id);
  if (it == impl_->strings.end()) return std::nullopt;
  return it->second;
}

StringTable StringTable::Parse(std::string_view tsv, std::string* errors) {
  StringTable table;
  std::size_t lineNo = 0;
  while (!tsv.empty()) {
    std::size_t eol = tsv.find('\n');
    std::string_view line = tsv.substr(0, eol);
    // tsv shrinks by one line each pass; without a final newline the rest is the last line and the
    // loop then ends.
    tsv = eol == std::string_view::npos ? std::string_view() : tsv.substr(eol + 1);
    // Counted before blank and # lines are skipped, so that reported numbers match the text.
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    std::size_t tab = line.find('\t');
    auto fail = [&](const char* why) {
      if (errors) *errors += "line " + std::to_string(lineNo) + ": " + why + "\n";
    };
    if (tab == std::string_view::npos || tab == 0) {
      fail("expected <id><TAB><text>");
      continue;
    }
    std::string_view idText = line.substr(0, tab);
    // Ten digits are enough for 4294967295 and few enough that std::stoull cannot overflow. An id
    // such as 4294967296 passes here and is refused by the range check below.
    bool digits = idText.size() <= 10;
    for (char c : idText) digits = digits && c >= '0' && c <= '9';
    unsigned long long id = digits ? std::stoull(std::string(idText)) : 0;
    if (!digits || id > 0xFFFFFFFFull) {
      fail("bad id");
      continue;
    }
    std::string text;
    std::string_view raw = line.substr(tab + 1);
    for (std::size_t i = 0; i < raw.size(); ++i) {
      // An escaped n or t becomes a newline or tab and any other escaped character stands for
      // itself, so a doubled backslash gives one. A lone backslash at the end of the line is kept.
      if (raw[i] == '\\' && i + 1 < raw.size()) {
        char e = raw[++i];
        text.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e);
      } else {
        text.push_back(raw[i]);
      }
    }
    // emplace leaves an existing entry alone, so the first text of a repeated id wins and the
    // later one is reported.
    if (!table.impl_->strings.emplace(static_cast<std::uint32_t>(id), Utf8ToUtf16(text)).second)
      fail("duplicate id");
  }
  return table;
}

namespace {

const StringTable& BuiltInTable() {
  static const StringTable table = [] {
    auto bytes = vl_res_strings_en();
    return StringTable::Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }();
  return table;
}

struct NamedResources {
  std::mutex mutex;
  std::map<std::pair<std::string, std::string>, std::span<const std::byte>, std::less<>> entries;
};

NamedResources& Named() {
  static NamedResources named;
  return named;
}

// One table per kind of numbered resource, filled by the user-interface layer.
template <typename T>
class NumberedResources {
public:
  void Register(std::uint32_t id, T value) {
    std::lock_guard lock(mutex_);
    entries_[id] = std::move(value);
  }
  std::optional<T> Find(std::uint32_t id) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(id);
    if (it == entries_.end()) return std::nullopt;
    return it->second;
  }

private:
  std::mutex mutex_;
  std::map<std::uint32_t, T> entries_;
};

NumberedResources<MenuResource>& Menus() {
  static NumberedResources<MenuResource> menus;
  return menus;
}

NumberedResources<std::vector<Accelerator>>& Accelerators() {
  static NumberedResources<std::vector<Accelerator>> tables;
  return tables;
}

// The kind is the array index: Cursor 0, Bitmap 1, Icon 2. A further ImageKind needs a larger
// array, or the index runs past its end.
NumberedResources<ImageResource>& Images(ImageKind kind) {
  static NumberedResources<ImageResource> images[3];
  return images[static_cast<int>(kind)];
}

}  // namespace

void RegisterMenu(std::uint32_t id, MenuResource menu) { Menus().Register(id, std::move(menu)); }
std::optional<MenuResource> FindMenu(std::uint32_t id) { return Menus().Find(id); }
void RegisterAccelerators(std::uint32_t id, std::vector<Accelerator> table) {
  Accelerators().Register(id, std::move(table));
}
std::optional<std::vector<Accelerator>> FindAccelerators(std::uint32_t id) { return Accelerators().Find(id); }
void RegisterImage(ImageKind kind, std::uint32_t id, ImageResource image) { Images(kind).Register(id, image); }
std::optional<ImageResource> FindImage(ImageKind kind, std::uint32_t id) { return Images(kind).Find(id); }

std::optional<std::u16string> LoadString(std::uint32_t id) { return BuiltInTable().Find(id); }

std::u16string LoadStringOrEmpty(std::uint32_t id) { return LoadString(id).value_or(std::u16string()); }

void RegisterNamedResource(std::string_view type, std::string_view name, std::span<const std::byte> bytes) {
  auto& n = Named();
  std::lock_guard lock(n.mutex);
  n.entries[{std::string(type), std::string(name)}] = bytes;
}

std::optional<std::span<const std::byte>> FindNamedResource(std::string_view type, std::string_view name) {
  auto& n = Named();
  std::lock_guard lock(n.mutex);
  auto it = n.entries.find(std::pair<std::string, std::string>(type, name));
  if (it == n.entries.end()) return std::nullopt;
  return it->second;
}

}  // namespace base
