#pragma once
#include <QMainWindow>

namespace vl {

/// The main frame. For now an empty window with the program's title.
class MainWindow : public QMainWindow {
public:
  explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace vl
