#pragma once
// The layouts of the design dialogs: templates 17203 (save design), 17206 (view design) and 17207
// (the design page). Each puts its controls into the dialog under their ids.
#include "platform/framework/ui/Dialogs.h"

namespace HtmlExportUI {

/// 17203: a prompt, the name edit 55132, OK and Cancel.
void BuildSaveDesignTemplate(framework::ui::CXHelpDialog& dialog);
/// 17206: the settings tree 55146 and a Close button (IDOK).
void BuildViewDesignTemplate(framework::ui::CXHelpDialog& dialog);
/// 17207: radio buttons 55087 and 55088, the design list 55089, buttons 55133 (delete) and 55135
/// (view).
void BuildDesignPageTemplate(framework::ui::CXHelpDialog& dialog);

}  // namespace HtmlExportUI
