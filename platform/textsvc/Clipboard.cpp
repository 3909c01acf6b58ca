#include "platform/textsvc/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/com/Unknown.h"

namespace textsvc {

std::vector<std::string> MimeTypesOfFormat(UINT format) {
  if (format == CF_UNICODETEXT || format == CF_TEXT) return {"text/plain;charset=utf-8", "text/plain"};
  const std::u16string name = GetClipboardFormatName(format);
  if (name.empty()) return {};
  if (name == u"Rich Text Format") return {"text/rtf", "application/rtf", "text/richtext"};
  if (name == u"HTML Format") return {"text/html"};
  QString quoted = QString::fromStdU16String(name);
  quoted.replace(QLatin1Char('"'), QLatin1String("\\\""));
  return {("application/x-qt-windows-mime;value=\"" + quoted + "\"").toStdString()};
}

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

bool OffersTextFormat(IDataObject* data) {
  if (!data) return false;
  for (UINT f : TextPasteFormats())
    if (data->QueryGetData(f) == S_OK) return true;
  return false;
}

namespace {

class SystemClipboardData final : public com::Object<IDataObject> {
public:
  HRESULT QueryGetData(UINT format) override { return Find(format).isEmpty() ? S_FALSE : S_OK; }

  HRESULT GetData(UINT format, std::vector<std::byte>& data) override {
    const QMimeData* mime = Mime();
    const QString type = Find(format);
    if (!mime || type.isEmpty()) return E_FAIL;
    QByteArray bytes;
    if (format == CF_UNICODETEXT) {
      const QString text = mime->text();
      bytes.resize(static_cast<qsizetype>(text.size() * 2));
      for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        bytes[2 * i] = static_cast<char>(c & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(c >> 8);
      }
    } else if (format == CF_TEXT) {
      bytes = mime->text().toUtf8();
    } else {
      bytes = mime->data(type);
    }
    const auto* b = reinterpret_cast<const std::byte*>(bytes.constData());
    data.assign(b, b + bytes.size());
    return S_OK;
  }

private:
  static const QMimeData* Mime() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return nullptr;
    return QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
  }
  // The MIME type the clipboard holds the format under; empty when it has none of them.
  static QString Find(UINT format) {
    const QMimeData* mime = Mime();
    if (!mime) return {};
    if (format == CF_UNICODETEXT || format == CF_TEXT) return mime->hasText() ? QStringLiteral("text/plain") : QString();
    for (const std::string& type : MimeTypesOfFormat(format)) {
      const QString t = QString::fromStdString(type);
      if (mime->hasFormat(t)) return t;
    }
    return {};
  }
};

}  // namespace

IDataObject* SystemClipboard() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  auto* data = com::MakeObject<SystemClipboardData>();
  return data;
}

}  // namespace textsvc
