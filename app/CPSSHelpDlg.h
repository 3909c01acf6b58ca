#pragma once
// The slide show's help: the show's keys, read from its accelerator table and named by its context
// menu, with the slide-number jump.
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

#include "platform/framework/ui/Dialogs.h"

class CPSSHelpDlg : public framework::ui::CXHelpDialog {
public:
  static constexpr std::uint32_t kTemplate = 17188;
  explicit CPSSHelpDlg(QWidget* parent);

  /// The rows shown: the keys (all of a command's keys, joined) and what they do.
  static std::vector<std::pair<std::u16string, std::u16string>> Rows();
};
