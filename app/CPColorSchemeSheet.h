#pragma once
// The colour scheme sheet: a standard page with a grid of the master's schemes (delete one, pick one)
// and a custom page with eight colour swatches and a preview picture (compose a scheme, add it to the
// list). The sheet edits the list it is given in place and answers which button closed it:
//
//   CPColorSchemes& list = ...;              // the master's schemes (edited in place)
//   CPColorScheme result;
//   const int code = color_scheme_sheet::Run(caption, list, applying, parent, result);
//   // IDOK: apply `result` to all; ID_APPLY_NOW: apply it to the selected slides;
//   // IDCANCEL: nothing was chosen (the list may have changed: the caller restores its copy).
//
// Tests install a driver in place of the modal loop (color_scheme_sheet::SetDriver).
#include <QImage>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>

#include "document/CPColorScheme.h"
#include "platform/framework/ui/ColorControls.h"
#include "platform/framework/ui/Dialogs.h"
#include "platform/framework/ui/StaticGrid.h"

class QLabel;
class QPushButton;

namespace color_scheme_ids {
constexpr std::uint32_t kStandardTemplate = 17184, kCustomTemplate = 17185;
constexpr std::uint32_t kPreviewBitmap = 17004, kThumbnailBitmap = 17005;
constexpr std::uint32_t kApplyAllText = 17315, kApplyText = 17484, kLastSchemeText = 17316;
// Standard page.
constexpr int kGridPlaceholder = 55039, kDelete = 55040, kGrid = 10023;
// Custom page. The swatches have ids of their own: 55036 only marks where the first one goes.
constexpr int kChangeColor = 55035, kSwatchPlace = 55036, kPreview = 55037, kAddScheme = 55038;
constexpr int kFirstSwatch = 55900;
}  // namespace color_scheme_ids

/// The two pictures of the sheet, drawn here: eight-colour pictures whose colour-table entries 0 to 7
/// are the scheme's colours in scheme order (entry 8 is a fixed frame grey).
namespace scheme_pictures {
/// A slide with a title, bulleted text, a filled shape with its shadow and a chart in the accents,
/// 103 x 75 (bitmap 17004).
QImage Preview();
/// A small slide for a grid cell, 63 x 45 (bitmap 17005).
QImage Thumbnail();
/// The eight colours of `scheme` into entries 0 to 7 of the picture's colour table.
void WriteColors(QImage& picture, const CPColorScheme& scheme);
}  // namespace scheme_pictures

/// The grid of the standard page: each cell of a scheme shows the thumbnail in its colours, the
/// selected one inside a blue frame. A double click closes the sheet through `onDoubleClick` (the
/// grid takes double clicks itself; the owner hears no double-click notice).
class CPSchemeGrid : public framework::ui::CStaticGrid {
public:
  explicit CPSchemeGrid(QWidget* parent = nullptr);
  /// The schemes the cells show (the sheet's list).
  const CPColorSchemes* schemes = nullptr;
  std::function<void(int cell)> onDoubleClick;
  /// Paints one cell (nothing for cells beyond the list).
  void DrawCell(QPainter& painter, std::int32_t cell, const QRect& rect) override;

protected:
  void OnLButtonDblClk(const QPoint& viewportPoint) override;

private:
  QImage thumbnail_;  // the cell picture, drawn once
};

class CPColorSchemeSheet;

class CPColorSchemeStandardPage : public framework::ui::CXHelpPropertyPage {
public:
  CPColorSchemeStandardPage(CPColorSchemeSheet* sheet, CPColorSchemes* list);
  bool OnInitDialog() override;
  bool OnSetActive() override;

  CPSchemeGrid m_grid;
  std::int32_t m_nSelected = 0;
  CPColorSchemes* m_list;

  /// The delete button (55040).
  void OnDelete();
  /// The grid's selection notice (0x7EF); answers 1.
  int OnSelChange(int cell);
  QPushButton* DeleteButton() const { return delete_; }

private:
  void UpdateRows();
  CPColorSchemeSheet* sheet_;
  QWidget* placeholder_ = nullptr;
  QPushButton* delete_ = nullptr;
};

class CPColorSchemeCustomPage : public framework::ui::CXHelpPropertyPage {
public:
  CPColorSchemeCustomPage(CPColorSchemeSheet* sheet, CPColorSchemes* list);
  bool OnInitDialog() override;
  bool OnSetActive() override;

  CPColorSchemes* m_list;
  CPColorScheme m_scheme;
  /// The swatches in scheme order; held by reference, never looked up by id.
  std::array<framework::ui::CPColorButton, scheme::kEntries> m_buttons;
  framework::ui::CPColorSchemePreview m_preview;
  QImage m_picture;  // the preview picture (17004) with the scheme's colours

  /// "Change Color..." (55035): the colour dialog for the current swatch.
  void OnChangeColor();
  /// "Add as Standard Scheme" (55038).
  void OnAddScheme();
  /// A swatch's colour changed by its double click (the notice 0x500).
  void OnColorChanged(std::uint32_t colour);

  QPushButton* ChangeButton() const { return change_; }
  QPushButton* AddButton() const { return add_; }
  /// The colour dialog of "Change Color..." (the framework's by default; tests answer it).
  std::function<bool(std::uint32_t& colour, QWidget* parent)> chooseColor;

private:
  /// The place of the current swatch among this page's (-1 when another swatch is current).
  int CurrentPlace() const;
  void SetEntry(int place, std::uint32_t colour);
  void ShowPreview();
  CPColorSchemeSheet* sheet_;
  QWidget* swatchPlace_ = nullptr;
  QPushButton* change_ = nullptr;
  QPushButton* add_ = nullptr;
};

class CPColorSchemeSheet : public framework::ui::CXHelpPropertySheet {
public:
  /// `list` stays the caller's and is edited in place; `applying` is the scheme that applies now.
  CPColorSchemeSheet(const QString& caption, CPColorSchemes& list, const CPColorScheme& applying, QWidget* parent,
                     int firstPage = 0);
  ~CPColorSchemeSheet() override;

  CPColorSchemeStandardPage m_standard;
  CPColorSchemeCustomPage m_custom;
  CPColorSchemes* m_list;
  /// The chosen scheme once the sheet has closed with IDOK or ID_APPLY_NOW.
  CPColorScheme m_scheme;
  /// 1 while the scheme shown is not one of the list's.
  std::int32_t m_bCustom = 0;

  /// Closes with `id` (IDOK or ID_APPLY_NOW) and the active page's scheme.
  void Close(int id);
  /// Builds the sheet and its first page as DoModal does, without running it (for drivers).
  bool Build() { return OnInitDialog(); }
  /// The button `Close` ended the sheet with (IDCANCEL until then).
  int ClosedWith() const { return closedWith_; }

protected:
  bool OnInitDialog() override;
  void OnOK() override { Close(framework::ui::IDOK); }
  void OnApply() override { Close(framework::ui::ID_APPLY_NOW); }

private:
  int closedWith_ = framework::ui::IDCANCEL;
};

namespace color_scheme_sheet {
/// What runs the sheet once it is built (in place of its modal loop) and answers its result: a test
/// driver works the pages and answers IDOK, ID_APPLY_NOW or IDCANCEL after `Close` or not.
using Driver = std::function<int(CPColorSchemeSheet& sheet)>;
/// Installs a driver (null restores the modal loop); answers the previous one.
Driver SetDriver(Driver driver);
/// Builds the sheet over `list`, runs it and, for IDOK and ID_APPLY_NOW, puts the chosen scheme into
/// `result`. Answers IDOK, ID_APPLY_NOW or IDCANCEL.
int Run(const QString& caption, CPColorSchemes& list, const CPColorScheme& applying, QWidget* parent,
        CPColorScheme& result);
/// Installs the sheet as the colour scheme command's (at start-up).
void Install();
}  // namespace color_scheme_sheet
