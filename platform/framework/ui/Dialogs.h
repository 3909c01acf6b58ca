#pragma once
// Dialogs: the help dialog base with data exchange and validation in the class library's manner,
// the list, combo and up-down helpers, resizable dialogs, property sheets (tabbed and tree), and the
// common file, folder, colour and font dialogs.
#include <QDialog>
#include <QPointer>
#include <QRect>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QTreeWidget;
class QVBoxLayout;
class QHBoxLayout;

namespace framework::ui {

constexpr int IDOK = 1, IDCANCEL = 2;
constexpr int ID_APPLY_NOW = 12321;

/// Ids of the data-exchange messages.
namespace ddx_strings {
constexpr std::uint32_t kParseInt = 17233;       // "Please enter an integer."
constexpr std::uint32_t kParseReal = 17234;      // "Please enter a number."
constexpr std::uint32_t kIntRange = 17235;       // "Please enter an integer between %1 and %2."
constexpr std::uint32_t kRealRange = 17236;      // "Please enter a number between %1 and %2."
constexpr std::uint32_t kStringSize = 17237;     // "Enter no more than %1 characters."
}  // namespace ddx_strings

class CXHelpDialog;

/// One data exchange: the direction, the dialog, the control prepared last (where the focus goes when
/// a value is refused).
class CDataExchange {
public:
  CDataExchange(CXHelpDialog* dialog, bool saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
  /// The control of id `id`, prepared for the exchange (it becomes the last control).
  QWidget* PrepareCtrl(int id);
  /// Refuses the exchange: the focus moves to the last control and the exchange stops.
  [[noreturn]] void Fail();

  CXHelpDialog* m_pDlgWnd;
  bool m_bSaveAndValidate;
  QWidget* m_lastControl = nullptr;
};

/// The help dialog base: controls are known by id, `DoDataExchange` moves members in and out,
/// `DoModal` answers IDOK or IDCANCEL.
class CXHelpDialog : public QDialog {
public:
  CXHelpDialog(std::uint32_t templateId, QWidget* parent);
  std::uint32_t TemplateId() const { return templateId_; }

  /// Runs the dialog: OnInitDialog (which pushes the members), the event loop; IDOK or IDCANCEL.
  virtual int DoModal();
  /// Exchanges every member: false pushes them into the controls, true pulls and validates. False
  /// when a value was refused (its message shown, the focus on its control).
  bool UpdateData(bool saveAndValidate = true);
  virtual bool OnInitDialog();
  /// Pulls the members; closes with IDOK when they were accepted.
  virtual void OnOK();
  virtual void OnCancel();
  void EndDialog(int result);

  /// Gives a control its id (and makes the dialog its parent when it has none).
  void SetDlgItem(int id, QWidget* control);
  QWidget* GetDlgItem(int id) const;
  void SetDlgItemText(int id, const std::u16string& text);
  std::u16string GetDlgItemText(int id) const;
  void CheckDlgButton(int id, int check);
  int IsDlgButtonChecked(int id) const;
  void CheckRadioButton(int first, int last, int check);
  void EnableDlgItem(int id, bool on);

  /// Ids of the buttons that close the dialog with their id (IDOK runs OnOK, IDCANCEL OnCancel).
  QPushButton* AddPushButton(int id, const QString& text, QWidget* parent = nullptr);

protected:
  virtual void DoDataExchange(CDataExchange* pDX) {}
  void done(int r) override;
  void reject() override;

private:
  std::uint32_t templateId_;
  std::map<int, QPointer<QWidget>> items_;
  int result_ = IDCANCEL;
  bool ending_ = false;
};

// Data exchange in the class library's manner.
void DDX_Text(CDataExchange* pDX, int id, std::u16string& value);
void DDX_Text(CDataExchange* pDX, int id, int& value);
void DDX_Text(CDataExchange* pDX, int id, float& value);
void DDX_Text(CDataExchange* pDX, int id, double& value);
/// On load the edit's limit is set; on save a longer text is refused.
void DDV_MaxChars(CDataExchange* pDX, const std::u16string& value, int count);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minValue, int maxValue);
void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minValue, double maxValue);
void DDX_Check(CDataExchange* pDX, int id, int& value);
/// The group's buttons are the radio buttons with ids from `id` up to the first id without one.
void DDX_Radio(CDataExchange* pDX, int id, int& value);
/// The selected item's text, or "" without selection; on load, the item of that text is selected.
void DDX_LBString(CDataExchange* pDX, int id, std::u16string& value);
/// On load: select the first entry that begins with the text, ignoring case, else set the text; on
/// save: the text.
void DDX_CBString(CDataExchange* pDX, int id, std::u16string& value);
void DDX_CBIndex(CDataExchange* pDX, int id, int& index);

/// The list-box and combo-box calls of the class library over the Qt widgets.
namespace lists {
int AddString(QWidget* box, const std::u16string& text);
int InsertString(QWidget* box, int index, const std::u16string& text);
void SetItemData(QWidget* box, int index, std::intptr_t data);
std::intptr_t GetItemData(QWidget* box, int index);
int GetCount(QWidget* box);
int GetCurSel(QWidget* box);
void SetCurSel(QWidget* box, int index);
void DeleteString(QWidget* box, int index);
void ResetContent(QWidget* box);
/// The whole text compared without case, starting after `start` and wrapping (with start 0, entry 0
/// is tried last); -1 when none matches.
int FindStringExact(QWidget* box, int start, const std::u16string& text);
}  // namespace lists

/// An up-down control tied to a buddy edit: range, position; a step is offered to `onDelta` first
/// (returning true stops the move).
class CVLUpDown : public QWidget {
public:
  explicit CVLUpDown(QWidget* parent = nullptr);
  void SetBuddy(QLineEdit* buddy) { buddy_ = buddy; }
  void SetRange(int low, int high);
  void SetPos(int pos);
  int GetPos() const { return pos_; }
  void Step(int delta);
  std::function<bool(int pos, int delta)> onDelta;

private:
  QLineEdit* buddy_ = nullptr;
  int low_ = 0, high_ = 100, pos_ = 0;
};

/// A dialog whose controls follow its size: each anchored control keeps its distances to the edges
/// scaled by the fractions (0 stays with the top or left, 1 with the bottom or right).
class CXTPResizeDialog : public CXHelpDialog {
public:
  CXTPResizeDialog(std::uint32_t templateId, QWidget* parent) : CXHelpDialog(templateId, parent) {}
  void SetResize(int id, double left, double top, double right, double bottom);

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  struct Anchor {
    QRect start;
    double left, top, right, bottom;
  };
  std::map<int, Anchor> anchors_;
  QSize startSize_;
};

class CXHelpPropertySheet;

/// A property page: made (OnInitDialog) when first shown; OnKillActive pulls its members and may refuse
/// the change of page; OnSetActive runs when it becomes the active page.
class CXHelpPropertyPage : public CXHelpDialog {
public:
  CXHelpPropertyPage(std::uint32_t templateId, std::uint32_t captionId = 0);
  QString Caption() const { return caption_; }
  void SetCaption(const QString& c) { caption_ = c; }
  virtual bool OnSetActive() { return true; }
  virtual bool OnKillActive() { return UpdateData(true); }
  bool Created() const { return created_; }
  CXHelpPropertySheet* Sheet() const { return sheet_; }

private:
  friend class CXHelpPropertySheet;
  QString caption_;
  bool created_ = false;
  CXHelpPropertySheet* sheet_ = nullptr;
};

/// A property sheet: pages in order, a tab bar (or a tree, see CTreePropSheet), OK, Cancel and Apply.
class CXHelpPropertySheet : public QDialog {
public:
  CXHelpPropertySheet(const QString& caption, QWidget* parent, int firstPage = 0, bool tree = false);
  ~CXHelpPropertySheet() override;

  void AddPage(CXHelpPropertyPage* page);
  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  CXHelpPropertyPage* GetPage(int i) const;
  CXHelpPropertyPage* GetActivePage() const { return GetPage(active_); }
  int GetActiveIndex() const { return active_; }
  /// Changes the page: the active page's OnKillActive may refuse (the page stays); the new page is made
  /// when first shown, then its OnSetActive. False when refused.
  bool SetActivePage(int index);
  bool SetActivePage(CXHelpPropertyPage* page);
  /// Builds the sheet and its first page (later pages are made when first shown), then runs it.
  virtual int DoModal();
  void EndDialog(int result);
  /// The sheet's own buttons (IDOK, IDCANCEL, ID_APPLY_NOW) and any added.
  QPushButton* Button(int id) const;
  QPushButton* AddButton(int id, const QString& text);
  QHBoxLayout* ButtonRow() const { return buttons_; }
  void SetNoApplyButton(bool on);

protected:
  /// Before the first page is made; the base makes the first page active.
  virtual bool OnInitDialog();
  /// After every change of page (the tree sheet's page-change message).
  virtual void OnPageChanged() {}
  virtual void OnOK();
  virtual void OnApply() {}

private:
  void ShowPage(int index);
  std::vector<CXHelpPropertyPage*> pages_;
  int active_ = -1;
  int first_;
  bool tree_;
  bool syncing_ = false;
  QTabBar* tabs_ = nullptr;
  QTreeWidget* treeWidget_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QHBoxLayout* buttons_ = nullptr;
  std::map<int, QPushButton*> buttonsById_;
  int result_ = IDCANCEL;
};

// Common dialogs.
/// A filter text "description|*ext;*ext2|...||" as Qt's name filters ("description (*.ext *.ext2)").
QStringList ParseFilter(const QString& filter);
struct FileDialogRequest {
  bool open = true;
  QString title;
  QString defaultExtension;  // without the dot
  QString filter;            // "description|*ext|...||"
  int filterIndex = 1;       // 1-based, in and out
  QString fileName;
  QString folder;
};
/// The file dialog; the chosen path (empty when cancelled). Qt's own dialog (no native one) so that
/// tests can drive it.
QString ShowFileDialog(FileDialogRequest& request, QWidget* parent);
/// A folder; empty when cancelled. The result has no trailing separator.
QString BrowseForFolder(const QString& title, const QString& start, QWidget* parent);
/// A colour (0x00BBGGRR); false when cancelled.
bool ChooseColor(std::uint32_t& colour, QWidget* parent);
/// A font family and size in points; false when cancelled.
bool ChooseFont(QString& family, double& points, QWidget* parent);

}  // namespace framework::ui

namespace TreePropSheet {
/// The tree sheet: pages chosen in a tree instead of tabs.
class CTreePropSheet : public framework::ui::CXHelpPropertySheet {
public:
  CTreePropSheet(const QString& caption, QWidget* parent, int firstPage = 0)
      : CXHelpPropertySheet(caption, parent, firstPage, true) {}
};
}  // namespace TreePropSheet
