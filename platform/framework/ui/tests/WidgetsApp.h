#pragma once
// The QApplication that widget tests need, made once per test executable (include from one source).
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace widgets_test {
class WidgetsApp : public ::testing::Environment {
public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "vl_widget_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) app_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

private:
  std::unique_ptr<QApplication> app_;
};
inline ::testing::Environment* const kApp = ::testing::AddGlobalTestEnvironment(new WidgetsApp);
}  // namespace widgets_test
