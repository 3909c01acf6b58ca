#pragma once
// The view-design dialog: one saved design as a read-only tree of captions and values.
#include <QTreeWidget>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/html/HtmlExportSettings.h"
#include "platform/framework/ui/Dialogs.h"

namespace HtmlExportUI {

/// `pattern` with its first integer placeholder ("%d", "%i" or "%u", with flags and a width) replaced
/// by `value`; every other directive stays as text ("%%" is a percent sign).
std::u16string FormatIntervalCaption(std::u16string_view pattern, std::uint32_t value);

class CViewDesign : public framework::ui::CXHelpDialog {
public:
  /// `design` is not owned and may be null (an empty tree).
  CViewDesign(const HtmlExportSettings* design, std::u16string name, QWidget* parent);

  bool OnInitDialog() override;
  /// Builds the 29 items of the design (nothing for a null design).
  void FillTree();
  /// Expands `item` and, below it, every item with children.
  static void ExpandBranch(QTreeWidgetItem* item, QTreeWidget& tree);

  QTreeWidget* Tree() const { return m_treeSettings; }

protected:
  void DoDataExchange(framework::ui::CDataExchange* pDX) override;

private:
  const HtmlExportSettings* m_pDesign;
  QTreeWidget* m_treeSettings = nullptr;
  std::u16string m_strName;
};

}  // namespace HtmlExportUI
