/*
 * Fills the resource registry with menus, accelerator tables and a few small pictures. The text
 * parser reads line by line, builds one block at a time and registers it when its end word
 * arrives, so a later fault cannot undo an earlier block. The pictures are painted in memory,
 * encoded as PNG and registered from bytes that stay allocated for the rest of the run.
 * RegisterUiResources runs both parts once, however often it is called.
 */
#include "app/UiResources.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/base/Resources.h"
#include "platform/base/Utf.h"
#include "vl_ui_menus.h"

namespace vl {
namespace {

// Turns the two characters \t into a tab and leaves other backslashes as they are. Working on
// bytes is enough, because a UTF-8 multi-byte character cannot contain the byte of a backslash.
std::u16string Unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 't') {
      out += '\t';
      ++i;
    } else {
      out += s[i];
    }
  }
  return base::Utf8ToUtf16(out);
}

// Base 0 lets the text choose its notation: 16, 0x10 and 020 all give sixteen. The whole word must
// be a number, so 12a fails, and out keeps its old value on failure.
bool ParseNumber(const std::string& s, std::uint32_t& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(s.c_str(), &end, 0);
  if (*end != '\0' || v > 0xFFFFFFFFul) return false;
  out = static_cast<std::uint32_t>(v);
  return true;
}

// The pictures of the document window: the tab icons (by command id) and the pane bitmaps, drawn
// here at 16 x 16. The bitmaps are painted on the mask colour 0xEDD9CA, which their users make
// transparent.
const QColor kMask(0xCA, 0xD9, 0xED);
const QColor kInk(0x33, 0x4A, 0x6E), kPaper(0xFF, 0xFF, 0xFF), kAccent(0xD2, 0x6A, 0x1E);

void RegisterPicture(base::ImageKind kind, std::uint32_t id, bool masked, void (*draw)(QPainter&)) {
  static std::vector<std::vector<std::byte>> store;  // the registry keeps spans: the bytes stay here
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(masked ? kMask : QColor(Qt::transparent));
  {
    // The painter has to be finished before the image is saved, which is why it lives in its own
    // block.
    QPainter p(&image);
    draw(p);
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return;
  store.reserve(16);
  // The registered span points at the inner vector's heap block. That block stays where it is even
  // when the outer vector grows and moves its elements.
  auto& bytes = store.emplace_back(reinterpret_cast<const std::byte*>(png.constData()),
                                   reinterpret_cast<const std::byte*>(png.constData()) + png.size());
  base::RegisterImage(kind, id, {std::span<const std::byte>(bytes.data(), bytes.size()), {}});
}

// An outline one pixel wide reaches one pixel past the rectangle's width and height: QRect(5, 3,
// 10, 9) paints columns 5 to 15 and rows 3 to 12, just inside a 16 x 16 picture.
void Slide(QPainter& p, const QRect& r) {
  p.setPen(kInk);
  p.setBrush(kPaper);
  p.drawRect(r);
}

void RegisterDocumentWindowPictures() {
  using base::ImageKind;
  RegisterPicture(ImageKind::Icon, 40201, false, [](QPainter& p) {  // normal view: a slide beside its list
    Slide(p, QRect(5, 3, 10, 9));
    p.fillRect(QRect(1, 3, 3, 9), kInk);
  });
  RegisterPicture(ImageKind::Icon, 40203, false, [](QPainter& p) {  // master: a slide with its title bar
    Slide(p, QRect(1, 2, 14, 11));
    p.fillRect(QRect(2, 3, 13, 3), kAccent);
  });
  RegisterPicture(ImageKind::Icon, 40253, false, [](QPainter& p) {  // sorter: four slides
    for (int i = 0; i < 4; ++i) Slide(p, QRect(1 + (i % 2) * 8, 2 + (i / 2) * 7, 6, 5));
  });
  RegisterPicture(ImageKind::Icon, 40202, false, [](QPainter& p) {  // show: play
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    const QPointF tri[] = {{4, 2}, {13, 8}, {4, 14}};
    p.drawPolygon(tri, 3);
  });
  RegisterPicture(ImageKind::Bitmap, 17164, true, [](QPainter& p) {  // thumbnails
    for (int i = 0; i < 3; ++i) Slide(p, QRect(3, 1 + i * 5, 9, 3));
  });
  RegisterPicture(ImageKind::Bitmap, 17165, true, [](QPainter& p) {  // outline
    for (int i = 0; i < 4; ++i) {
      p.fillRect(QRect(1, 2 + i * 4, 2, 2), kInk);
      // Odd lines start two pixels further in and are two pixels shorter, so both kinds end at
      // column 13.
      p.fillRect(QRect(4 + (i % 2) * 2, 2 + i * 4, 10 - (i % 2) * 2, 1), kInk);
    }
  });
  RegisterPicture(ImageKind::Bitmap, 40380, true, [](QPainter& p) {  // notes: a page with lines
    Slide(p, QRect(2, 1, 11, 14));
    for (int i = 0; i < 4; ++i) p.fillRect(QRect(4, 4 + i * 3, 7, 1), kInk);
  });
}

}  // namespace

void RegisterUiResourcesFrom(std::string_view text, std::string* errors) {
  std::istringstream in{std::string(text)};
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& why) {
    if (errors) *errors += "line " + std::to_string(number) + ": " + why + "\n";
  };
  enum class Mode { None, Menu, Accel } mode = Mode::None;
  std::uint32_t id = 0;
  base::MenuResource menu;
  // The open popups, innermost last. The pointers stay valid because items are added just to the
  // innermost popup, or to the menu when none is open, so a vector that holds an open popup does
  // not grow meanwhile.
  std::vector<base::MenuItem*> stack;
  std::vector<base::Accelerator> table;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    line = line.substr(first);
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (mode == Mode::None) {
      std::string idText;
      words >> idText;
      if ((word == "MENU" || word == "ACCEL") && ParseNumber(idText, id)) {
        mode = word == "MENU" ? Mode::Menu : Mode::Accel;
        menu = {};
        stack.clear();
        table.clear();
      } else {
        // The mode stays None after a bad header, so the lines of that block are reported one by
        // one until a good header comes.
        fail("expected MENU <id> or ACCEL <id>");
      }
      continue;
    }
    if (mode == Mode::Accel) {
      if (word == "END") {
        base::RegisterAccelerators(id, table);
        mode = Mode::None;
        continue;
      }
      std::vector<std::string> parts{word};
      for (std::string w; words >> w;) parts.push_back(w);
      base::Accelerator a;
      // The first word is the key and the last the command, with modifiers between them: "0x4E
      // CTRL 100" gives key 0x4E, the control flag and command 100. One unknown modifier rejects
      // the line.
      bool ok = parts.size() >= 2 && ParseNumber(parts.front(), a.key) && ParseNumber(parts.back(), a.command);
      for (std::size_t i = 1; ok && i + 1 < parts.size(); ++i) {
        if (parts[i] == "SHIFT") a.modifiers |= base::kAccelShift;
        else if (parts[i] == "CTRL") a.modifiers |= base::kAccelControl;
        else if (parts[i] == "ALT") a.modifiers |= base::kAccelAlt;
        else ok = false;
      }
      if (ok) table.push_back(a);
      else fail("bad accelerator");
      continue;
    }
    // Menu.
    const std::string rest = line.size() > word.size() ? line.substr(word.size() + 1) : std::string();
    if (word == "ENDMENU") {
      // The menu is still registered with what was read; the open popups already sit inside it.
      if (!stack.empty()) fail("unclosed POPUP");
      base::RegisterMenu(id, menu);
      mode = Mode::None;
    } else if (word == "POPUP") {
      base::MenuItem popup;
      popup.text = Unescape(rest);
      std::vector<base::MenuItem>& into = stack.empty() ? menu.items : stack.back()->items;
      into.push_back(std::move(popup));
      // The address is taken after push_back, which may have moved the elements.
      stack.push_back(&into.back());
    } else if (word == "END") {
      if (stack.empty()) fail("END without POPUP");
      else stack.pop_back();
    } else if (stack.empty()) {
      fail("item outside a POPUP");
    } else if (word == "SEPARATOR") {
      base::MenuItem s;
      s.separator = true;
      stack.back()->items.push_back(std::move(s));
    } else if (word == "ITEM") {
      std::istringstream r(rest);
      std::string idText;
      r >> idText;
      base::MenuItem item;
      if (!ParseNumber(idText, item.command) || item.command == 0) {
        fail("bad ITEM id");
        continue;
      }
      // Skips the single separator after the id and keeps the spaces within the caption: "100 New
      // slide" gives "New slide".
      const std::string caption = rest.size() > idText.size() ? rest.substr(idText.size() + 1) : std::string();
      item.text = Unescape(caption);
      stack.back()->items.push_back(std::move(item));
    } else {
      fail("unknown word " + word);
    }
  }
  // A block without its end word is reported but not registered.
  if (mode != Mode::None) fail("unclosed block at the end");
}

void RegisterUiResources() {
  static std::once_flag once;
  std::call_once(once, [] {
    const auto bytes = vl_ui_menus();
    // No error string is passed, so malformed lines of the built-in text are skipped silently.
    RegisterUiResourcesFrom(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    RegisterDocumentWindowPictures();
  });
}

}  // namespace vl
