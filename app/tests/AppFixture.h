#pragma once
// The shell's test set-up: a QApplication, the program's registrations and a profile in memory.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/CommandHandlers.h"
#include "app/Startup.h"
#include "app/UiResources.h"
#include "document/CPGlobalSettings.h"
#include "platform/base/Profile.h"
#include "platform/base/UiServices.h"
#include "platform/framework/ui/tests/WidgetsApp.h"

namespace app_test {

struct Registrations {
  Registrations() {
    vl::RegisterComponents();
    vl::RegisterCommandHandlers();
    vl::RegisterUiResources();
  }
};

/// Messages are answered by a script; the profile lives in memory.
struct ShellTest : ::testing::Test {
  Registrations registrations;
  base::ScriptedMessageBoxHost* messages = nullptr;
  ShellTest() {
    auto host = std::make_unique<base::ScriptedMessageBoxHost>();
    messages = host.get();
    base::SetMessageBoxHost(std::move(host));
    base::SetAppProfile(nullptr);
  }
  ~ShellTest() override {
    base::SetMessageBoxHost(nullptr);
    base::SetAppProfile(nullptr);
    // The settings remember the profile they loaded from: point them at the fresh one.
    GlobalSettings().Load(&base::AppProfile());
  }
};

}  // namespace app_test
