/*
 * Translates between clipboard format numbers and MIME types, and carries clipboard contents both
 * ways through Qt. One table drives both directions: reading takes the first of a format's types
 * that the clipboard offers, publishing sets the bytes under all of them except Qt's picture type.
 * Text formats bypass the table on both paths, because they need converting between UTF-16 and
 * UTF-8. Data objects come in two kinds, one that looks at the system clipboard afresh on each
 * call and one that holds its own items in memory. Without a QGuiApplication there is no
 * clipboard, and the system functions give null or false.
 */
#include "platform/textsvc/Clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/com/Unknown.h"

namespace textsvc {

namespace {

// Qt's own type for a picture another program offered in any image format; read, never written.
constexpr const char* kQtImage = "application/x-qt-image";

// Builds the MIME name Qt uses for a Windows format without a type of its own: Foo becomes
// application/x-qt-windows-mime;value="Foo". Quotes inside the name are escaped so that they do
// not end the value early.
std::string WindowsMime(const std::u16string& name) {
  QString quoted = QString::fromStdU16String(name);
  quoted.replace(QLatin1Char('"'), QLatin1String("\\\""));
  return ("application/x-qt-windows-mime;value=\"" + quoted + "\"").toStdString();
}

}  // namespace

// Built once on first use, so the reference stays valid. The order of a row's types matters: a
// reader takes the first one on offer, which puts image/bmp ahead of Qt's converted picture.
const std::vector<ClipboardFormatRow>& ClipboardFormatTable() {
  static const std::vector<ClipboardFormatRow> table = [] {
    std::vector<ClipboardFormatRow> t = {
        {CF_UNICODETEXT, u"", {"text/plain;charset=utf-8", "text/plain"}},
        {CF_TEXT, u"", {"text/plain;charset=utf-8", "text/plain"}},
        {CF_BITMAP, u"", {"image/bmp", kQtImage}},
        {CF_METAFILEPICT, u"", {"image/x-wmf"}},
        {CF_DIB, u"", {"image/bmp", kQtImage}},
        {CF_ENHMETAFILE, u"", {"image/x-emf"}},
        {0, u"Rich Text Format", {"text/rtf", "application/rtf", "text/richtext"}},
        {0, u"HTML Format", {"text/html"}},
        {0, u"PNG", {"image/png"}},
        {0, u"GIF", {"image/gif"}},
        {0, u"JFIF", {"image/jpeg"}},
        {0, u"Office Drawing Shape Format", {"application/x-vlpresent-drawing"}},
    };
    for (ClipboardFormatRow& row : t) {
      // Named formats have no fixed number; the 0 in their rows is a placeholder until
      // registration supplies one.
      if (!row.name.empty()) row.format = RegisterClipboardFormat(row.name);
      if (row.mimeTypes.empty()) row.mimeTypes = {WindowsMime(row.name)};
    }
    return t;
  }();
  return table;
}

// Falls back to the format's registered name when the table has no row for it. A number with
// neither a row nor a name gives an empty list, which callers treat as "not available".
std::vector<std::string> MimeTypesOfFormat(UINT format) {
  for (const ClipboardFormatRow& row : ClipboardFormatTable())
    if (row.format == format) return row.mimeTypes;
  const std::u16string name = GetClipboardFormatName(format);
  if (name.empty()) return {};
  return {WindowsMime(name)};
}

// Some of these, such as "RTF in UTF8", have no table row and are looked up under their Windows
// MIME name.
const std::vector<UINT>& TextPasteFormats() {
  static const std::vector<UINT> formats = {
      CF_UNICODETEXT,
      RegisterClipboardFormat(u"Rich Text Format"),
      RegisterClipboardFormat(u"Rich Text Format Without Objects"),
      RegisterClipboardFormat(u"RTF with NCRs for nonASCII"),
      RegisterClipboardFormat(u"HTML Format"),
      RegisterClipboardFormat(u"RTF in UTF8"),
      CF_TEXT,
  };
  return formats;
}

// Compares with S_OK exactly, because the objects here answer S_FALSE for a missing format and
// that also counts as a success code.
bool OffersTextFormat(IDataObject* data) {
  if (!data) return false;
  for (UINT f : TextPasteFormats())
    if (data->QueryGetData(f) == S_OK) return true;
  return false;
}

namespace {

// Keeps no state: the clipboard may change between two calls, so GetData looks the format up again
// instead of relying on an earlier QueryGetData.
class SystemClipboardData final : public com::Object<IDataObject> {
public:
  HRESULT QueryGetData(UINT format) override { return Find(format).isEmpty() ? S_FALSE : S_OK; }

  HRESULT GetData(UINT format, std::vector<std::byte>& data) override {
    const QMimeData* mime = Mime();
    const QString type = Find(format);
    if (!mime || type.isEmpty()) return E_FAIL;
    QByteArray bytes;
    const auto plainText = [&] { return mime->hasText() ? mime->text() : QString::fromUtf8(mime->data(type)); };
    if (format == CF_UNICODETEXT) {
      const QString text = plainText();
      // Two bytes for each UTF-16 unit, low byte first and with no terminator: "Hi" becomes 48 00
      // 69 00.
      bytes.resize(static_cast<qsizetype>(text.size() * 2));
      for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        bytes[2 * i] = static_cast<char>(c & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(c >> 8);
      }
    } else if (format == CF_TEXT) {
      bytes = plainText().toUtf8();
    } else if (type == QLatin1String(kQtImage)) {
      // Qt hands this type over as a picture object, not as bytes, so it is encoded as BMP here.
      const QImage image = qvariant_cast<QImage>(mime->imageData());
      if (image.isNull()) return E_FAIL;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      if (!image.save(&buffer, "BMP")) return E_FAIL;
    } else {
      bytes = mime->data(type);
    }
    const auto* b = reinterpret_cast<const std::byte*>(bytes.constData());
    // The caller's vector is replaced only at this point; every failure above leaves it untouched.
    data.assign(b, b + bytes.size());
    return S_OK;
  }

private:
  // The cast gives null both when there is no application object and when it has no GUI. The
  // clipboard owns the returned data, so it is fetched for each call and not kept.
  static const QMimeData* Mime() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return nullptr;
    return QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
  }
  // The MIME type the clipboard holds the format under; empty when it has none of them.
  static QString Find(UINT format) {
    const QMimeData* mime = Mime();
    if (!mime) return {};
    if (format == CF_UNICODETEXT || format == CF_TEXT) {
      if (mime->hasText()) return QStringLiteral("text/plain");
      // Some programs offer only the explicit UTF-8 type, which Qt does not count as text.
      return mime->hasFormat(QStringLiteral("text/plain;charset=utf-8")) ? QStringLiteral("text/plain;charset=utf-8")
                                                                          : QString();
    }
    for (const std::string& type : MimeTypesOfFormat(format)) {
      const QString t = QString::fromStdString(type);
      if (mime->hasFormat(t)) return t;
    }
    return {};
  }
};

}  // namespace

namespace {

class MemoryData final : public com::Object<IDataObject> {
public:
  explicit MemoryData(ClipboardItems items) : items_(std::move(items)) {}
  HRESULT QueryGetData(UINT format) override { return Find(format) ? S_OK : S_FALSE; }
  HRESULT GetData(UINT format, std::vector<std::byte>& data) override {
    const auto* item = Find(format);
    if (!item) return E_FAIL;
    data = item->second;
    return S_OK;
  }

private:
  // The pointer leads into items_, which does not change after construction. If a format occurs
  // twice, the first item is used.
  const std::pair<UINT, std::vector<std::byte>>* Find(UINT format) const {
    for (const auto& item : items_)
      if (item.first == format) return &item;
    return nullptr;
  }
  ClipboardItems items_;
};

// Reads text up to the first zero or the end of the bytes, so a terminator is optional. UTF-16
// input is taken low byte first and an odd last byte is ignored: 48 00 69 gives "H". Other formats
// are read as UTF-8.
QString TextOfItem(UINT format, const std::vector<std::byte>& bytes) {
  if (format == CF_UNICODETEXT) {
    QString text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      const char16_t c = static_cast<char16_t>(std::to_integer<unsigned>(bytes[i]) |
                                               (std::to_integer<unsigned>(bytes[i + 1]) << 8));
      if (c == 0) break;
      text.append(QChar(c));
    }
    return text;
  }
  std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return QString::fromUtf8(view.substr(0, view.find('\0')));
}

}  // namespace

IDataObject* MakeDataObject(ClipboardItems items) { return com::MakeObject<MemoryData>(std::move(items)); }

bool PutOnSystemClipboard(const ClipboardItems& items) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  auto* mime = new QMimeData;
  bool haveText = false;
  for (const auto& [format, bytes] : items) {
    if (format == CF_UNICODETEXT || format == CF_TEXT) {
      // This covers Unicode text that came first; when it comes second, setData replaces what
      // CF_TEXT had stored.
      if (haveText && format == CF_TEXT) continue;  // the Unicode text wins
      const QByteArray utf8 = TextOfItem(format, bytes).toUtf8();
      mime->setData(QStringLiteral("text/plain;charset=utf-8"), utf8);
      mime->setData(QStringLiteral("text/plain"), utf8);
      haveText = true;
      continue;
    }
    const QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    // Formats that share a type overwrite each other: with both CF_BITMAP and CF_DIB present, the
    // later item supplies image/bmp. A format with no types is left out.
    for (const std::string& type : MimeTypesOfFormat(format))
      if (type != kQtImage) mime->setData(QString::fromStdString(type), data);
  }
  // The clipboard takes ownership of the QMimeData and drops its earlier contents, even when there
  // are no items.
  QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
  return true;
}

IDataObject* SystemClipboard() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  auto* data = com::MakeObject<SystemClipboardData>();
  return data;
}

}  // namespace textsvc
