#pragma once
// The slide dialogs: the new-slide dialog with its grid of layout thumbnails, the master layout,
// select-content, slide show set-up, page set-up and zoom dialogs. Each is built from its template id
// with a parent window (callers pass none), filled through its public members before it runs and
// read through them after IDOK. The shell installs the new-slide and master layout dialogs behind
// IPSlideDialogs (InstallSlideDialogs).
#include <QImage>
#include <QPushButton>

#include <array>
#include <cstdint>
#include <vector>

#include "document/IPSlideDialogs.h"
#include "platform/framework/ui/Dialogs.h"
#include "platform/framework/ui/StaticGrid.h"

class CPDoc;
class QAbstractButton;
class QLabel;
class QLineEdit;

namespace slide_dialog_ids {
// The new-slide dialog.
constexpr std::uint32_t kNewSlideTemplate = 17180;
constexpr int kDontShowAgain = 55000, kGridPlace = 55001, kCaption = 55002, kLabel = 55041;
constexpr std::uint32_t kLayoutModeTitle = 17317, kLayoutModeLabel = 17318;
// The master layout dialog.
constexpr std::uint32_t kMasterLayoutTemplate = 17192;
constexpr int kMasterTitle = 55048, kMasterText = 55049;
// The select-content dialog.
constexpr std::uint32_t kSelectContentTemplate = 17191;
constexpr int kContentPicture = 55042, kContentChart = 55043, kContentObject = 55044, kContentTextArt = 55075;
constexpr int kPicturePicture = 55045, kPictureChart = 55046, kPictureObject = 55047, kPictureTextArt = 55076;
// The slide show set-up dialog.
constexpr std::uint32_t kSlideSetupTemplate = 17186;
constexpr int kAllSlides = 55056, kRangeSlides = 55057, kFromEdit = 55058, kFromSpin = 55059, kToEdit = 55060,
              kToLabel = 55061, kToSpin = 55062, kManual = 55065, kTimings = 55066, kPenColor = 55067, kLoop = 55069;
// The page set-up dialog.
constexpr std::uint32_t kPageSetupTemplate = 17190;
constexpr int kPortrait = 55003, kLandscape = 55004, kOrientationPicture = 55006, kPaperList = 55007,
              kWidthEdit = 55008, kHeightEdit = 55009, kWidthSpin = 55010, kHeightSpin = 55011, kWidthUnit = 55012,
              kHeightUnit = 55013;
constexpr std::uint32_t kInches = 17319, kCentimetres = 17320, kFirstPaperName = 17369;
constexpr std::uint32_t kLandscapePicture = 42124, kPortraitPicture = 42125;
// The zoom dialog.
constexpr std::uint32_t kZoomTemplate = 17183;
constexpr int kZoomFit = 55023, kZoom400 = 55024, kZoom200 = 55025, kZoom100 = 55026, kZoom66 = 55027, kZoom50 = 55028,
              kZoom33 = 55029, kZoomEdit = 55030, kZoomSpin = 55031;
}  // namespace slide_dialog_ids

/// The grid of the twenty layout thumbnails; the pictures are loaded once, when the grid is made.
class CPSlidesGrid : public framework::ui::CStaticGrid {
public:
  CPSlidesGrid();
  /// The pictures loaded (one per row of the layout table; null images where a bitmap is missing).
  const std::vector<QImage>& Pictures() const { return pictures_; }

protected:
  void DrawCell(QPainter& dc, std::int32_t index, const QRect& rect) override;

private:
  std::vector<QImage> pictures_;
};

class CPNewSlideDlg : public framework::ui::CXHelpDialog {
public:
  /// Bit 0 of the mode: the dialog chooses a new layout for the selected slides.
  static constexpr std::int32_t kSlideLayoutMode = 0x1;
  /// A new slide after one of layout `layout`: a title slide (2) is followed by title and body.
  CPNewSlideDlg(std::int32_t layout, QWidget* parent);
  /// The dialog in `mode` on the row of `layout`.
  CPNewSlideDlg(std::int32_t mode, std::int32_t layout);

  std::int32_t GetSelectedLayout() const;
  bool OnInitDialog() override;
  void OnOK() override;
  CPSlidesGrid& Grid() { return m_grid; }

  std::int32_t m_bDontShowAgain = 0;
  std::int32_t m_nSelectedCell = 0;
  CPSlidesGrid m_grid;
  std::int32_t m_nMode = 0;

protected:
  void DoDataExchange(framework::ui::CDataExchange* pDX) override;

private:
  void Build();
  std::int32_t OnGridSelChange(std::int32_t cell);
  std::int32_t OnGridDblClk(std::int32_t cell);
};

class CPMasterLayoutDlg : public framework::ui::CXHelpDialog {
public:
  explicit CPMasterLayoutDlg(QWidget* parent);
  std::int32_t m_bTitle = 0;
  std::int32_t m_bText = 0;

protected:
  void DoDataExchange(framework::ui::CDataExchange* pDX) override;
};

class CPSelectContentDlg : public framework::ui::CXHelpDialog {
public:
  explicit CPSelectContentDlg(QWidget* parent);
  bool OnInitDialog() override;
  /// 0 picture, 1 chart, 2 embedded object, 3 text art.
  std::int32_t m_nContent = 0;
  /// Which entries may be chosen (text art is never offered).
  bool m_enabled[4] = {true, true, true, true};

protected:
  void DoDataExchange(framework::ui::CDataExchange* pDX) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void OnPicture(std::int32_t content);
};

class CPSlideSetupDlg : public framework::ui::CXHelpDialog {
public:
  /// The pen colour's swatch: shows a colour and offers the colour dialog on a click.
  class PenColorPicker : public QPushButton {
  public:
    explicit PenColorPicker(QWidget* parent);
    void SetColor(std::uint32_t colour);
    std::uint32_t GetColor() const { return colour_; }

  private:
    std::uint32_t colour_ = 0;
  };

  explicit CPSlideSetupDlg(QWidget* parent);
  bool OnInitDialog() override;
  void OnOK() override;

  std::int32_t m_nSlideCount = 0;
  std::int32_t m_bAllSlides = 1;
  std::int32_t m_bManualAdvance = 0;
  std::uint32_t m_crPen = 0;
  std::int32_t m_nFrom = 1;
  std::int32_t m_nTo = 1;
  std::int32_t m_bLoop = 0;
  PenColorPicker* m_picker = nullptr;
  framework::ui::CVLUpDown* FromSpin() const { return fromSpin_; }
  framework::ui::CVLUpDown* ToSpin() const { return toSpin_; }

protected:
  void DoDataExchange(framework::ui::CDataExchange* pDX) override;

private:
  bool OnSpinDelta(framework::ui::CVLUpDown* spin, int buddy);
  framework::ui::CVLUpDown* fromSpin_ = nullptr;
  framework::ui::CVLUpDown* toSpin_ = nullptr;
};

/// The two tables joining the page set-up's size list with the slide-size presets.
namespace page_setup_tables {
constexpr std::array<std::int32_t, 14> PaperSizeIdToIndex = {7, 3, 4, 5, -1, 6, -1, 9, 10, -1, 2, 1, 0, 8};
constexpr std::array<std::int32_t, 11> PaperIndexToSizeId = {12, 11, 10, 1, 2, 3, 5, 0, 13, 7, 8};
constexpr std::int32_t kCustomIndex = 10, kCustomSizeId = 8;
}  // namespace page_setup_tables

class CPPagaSetupDlg : public framework::ui::CXHelpDialog {
public:
  explicit CPPagaSetupDlg(QWidget* parent);
  bool OnInitDialog() override;

  double m_dHeight = 0;
  double m_dWidth = 0;
  std::int32_t m_nPaperIndex = -1;
  std::int32_t m_nOrientationRadio = -1;
  CPDoc* m_pDoc = nullptr;
  std::int32_t m_nWidthPt = 0;
  std::int32_t m_nHeightPt = 0;
  std::int32_t m_nSizeId = 0;
  std::int32_t m_nOrientation = 0;
  std::int32_t m_bInitializing = 1;
  /// The display unit: the measurement system of the settings when the dialog is made (0 metric,
  /// centimetres; 1 inches).
  std::int32_t m_nMeasurementSystem = 1;

  /// The sizes in points shown in the display unit, rounded to one decimal (half up).
  void ShowSizeInUnits();
  void ToggleOrientation();
  /// The notices of the controls, as the user gives them.
  void OnPresetChosen();
  void OnSizeTyped();
  bool OnWidthStep(int delta) { return Step(delta, true); }
  bool OnHeightStep(int delta) { return Step(delta, false); }
  void OnOrientationClicked(int id);
  /// The picture shown now (42124 landscape, 42125 portrait).
  std::uint32_t ShownPicture() const { return shownPicture_; }
  bool Metric() const;

protected:
  void DoDataExchange(framework::ui::CDataExchange* pDX) override;

private:
  void Turn();
  void FollowShape();
  bool Step(int delta, bool width);
  /// The two sizes read from their edits without a message; false when either is no number.
  bool ReadSizes();
  void ShowPicture(std::uint32_t id);
  std::uint32_t shownPicture_ = 0;
  QImage landscape_, portrait_;
};

class CPSlideZoomDlg : public framework::ui::CXHelpDialog {
public:
  explicit CPSlideZoomDlg(QWidget* parent);
  bool OnInitDialog() override;

  std::int32_t m_nZoom = 100;
  std::int32_t m_nFitZoom = 100;
  std::int32_t m_bFit = 1;
  framework::ui::CVLUpDown* Spin() const { return spin_; }

protected:
  void DoDataExchange(framework::ui::CDataExchange* pDX) override;

private:
  void OnPreset(int id);
  void OnZoomTextChanged();
  framework::ui::CVLUpDown* spin_ = nullptr;
};

namespace vl {
/// The shell's new-slide and master layout dialogs behind IPSlideDialogs.
class CPSlideDialogs final : public IPSlideDialogs {
public:
  bool RunNewSlideDialog(CPDoc& doc, std::int32_t currentLayout, bool changeLayout, std::int32_t& selected) override;
  bool RunMasterLayoutDialog(CPMasterSlide& master, bool& title, bool& body) override;
  bool RunSelectContentDialog(CPDoc& doc, const bool enabled[4], std::int32_t& content) override;
};
/// Installs them (the program does so at start-up); the bitmaps of the dialogs are registered too.
void InstallSlideDialogs();
/// The pictures of the page set-up's orientation (42124 landscape, 42125 portrait) and the layout
/// thumbnails, registered as bitmaps. Idempotent.
void RegisterSlideDialogBitmaps();
}  // namespace vl
