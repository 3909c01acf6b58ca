#pragma once
// A private X display for tests that need a real clipboard: Xvfb picks a free display number
// itself (-displayfd), so tests running side by side never share or steal one another's display.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace vltest {

/// Starts Xvfb in `xvfb` and answers its display name (":N"), or an empty string when Xvfb could not
/// be started or named no display within the time.
inline QString StartPrivateDisplay(QProcess& xvfb, int timeoutMs = 20000) {
  xvfb.setProcessChannelMode(QProcess::SeparateChannels);
  xvfb.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
  if (!xvfb.waitForStarted(5000)) return {};
  QByteArray number;
  while (!number.contains('\n') && xvfb.state() == QProcess::Running && xvfb.waitForReadyRead(timeoutMs))
    number += xvfb.readAllStandardOutput();
  bool ok = false;
  const int n = number.trimmed().toInt(&ok);
  if (!ok) {
    xvfb.kill();
    xvfb.waitForFinished(2000);
    return {};
  }
  return QStringLiteral(":%1").arg(n);
}

}  // namespace vltest
