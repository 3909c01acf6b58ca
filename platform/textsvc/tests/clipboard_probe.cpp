// A helper of the clipboard tests: puts every format of the clipboard's table on the desktop's
// clipboard (each with bytes that name its MIME type) and has xclip read each MIME type back while
// the program keeps serving the clipboard. Prints one line per type: the type, a tab, what xclip read.
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <string>

#include "platform/textsvc/Clipboard.h"

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  ClipboardItems items;
  for (const textsvc::ClipboardFormatRow& row : textsvc::ClipboardFormatTable()) {
    if (row.format == CF_TEXT) continue;  // the Unicode text stands for both
    std::string payload = "payload " + row.mimeTypes.front();
    std::vector<std::byte> bytes;
    if (row.format == CF_UNICODETEXT) {
      for (char c : payload) bytes.push_back(static_cast<std::byte>(c)), bytes.push_back(std::byte{0});
    } else {
      for (char c : payload) bytes.push_back(static_cast<std::byte>(c));
    }
    items.push_back({row.format, std::move(bytes)});
  }
  if (!textsvc::PutOnSystemClipboard(items)) return 2;
  for (const textsvc::ClipboardFormatRow& row : textsvc::ClipboardFormatTable()) {
    for (const std::string& type : row.mimeTypes) {
      QProcess xclip;
      QEventLoop loop;
      QObject::connect(&xclip, &QProcess::finished, &loop, &QEventLoop::quit);
      QObject::connect(&xclip, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
      QTimer::singleShot(10000, &loop, &QEventLoop::quit);
      xclip.start("xclip", {"-selection", "clipboard", "-o", "-t", QString::fromStdString(type)});
      loop.exec();  // the clipboard is served while xclip reads
      std::printf("%s\t%s\n", type.c_str(), xclip.readAllStandardOutput().toStdString().c_str());
    }
  }
  return 0;
}
