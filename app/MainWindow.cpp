/*
 * Gives the empty main window its title from the resources and its starting size.
 */
#include "app/MainWindow.h"

#include "platform/base/Resources.h"

namespace vl {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QString::fromStdU16String(base::LoadStringOrEmpty(17101)));
  resize(1024, 720);
}

}  // namespace vl
