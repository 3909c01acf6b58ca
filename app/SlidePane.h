#pragma once
// The side panes of the main frame: the slide pane with the layout picker (a resizable dialog with
// a 3 x 7 grid of layout thumbnails that applies a layout to the selected slides) and the spelling
// pane, which shows each wrong word selected in the editor.
#include <QWidget>

#include <cstdint>

#include "app/SlideDialogs.h"
#include "document/IPDocObserver.h"
#include "platform/framework/ui/Dialogs.h"
#include "platform/spell/ui/SpellPane.h"

class CPDoc;
class QCheckBox;
class QLabel;

namespace slide_pane_ids {
constexpr std::uint32_t kTemplate = 17217, kTitle = 17479;
constexpr int kFrame = 55197, kGridPlace = 55198, kShowPane = 55199, kCaption = 55200;
constexpr std::uint32_t kEndOfCheck = 1634;
}  // namespace slide_pane_ids

class CPSlideDesignDlg : public framework::ui::CXTPResizeDialog {
public:
  explicit CPSlideDesignDlg(QWidget* parent = nullptr);
  ~CPSlideDesignDlg() override;

  bool OnInitDialog() override;
  void AttachDocument(CPDoc* document);
  void DetachDocument();
  CPDoc* Document() const;
  void EnableControls(bool on);
  void RefreshControls();
  /// A document event (the observer passes those that others sent).
  void OnDocEvent(std::uint32_t code, std::uintptr_t data);
  /// A cell chosen in the grid: the caption, then the layout for the selected slides.
  std::int32_t OnLayoutChosen(std::int32_t cell);

  CPSlidesGrid* Grid() const { return m_pGrid; }
  QCheckBox* ShowPaneCheck() const { return check_; }
  QLabel* CaptionLabel() const { return caption_; }

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  class XSDocObserver final : public IPDocObserver {
  public:
    explicit XSDocObserver(CPSlideDesignDlg* owner) : owner_(owner) {}
    void OnDocEvent(void* sender, std::uint32_t hint, std::uintptr_t parameter) override;
    void SetSite(IPSObserver* registry) override { site_ = registry; }
    std::int32_t* GetIdSlot() override { return &id_; }
    IPSObserver* Site() const { return site_; }

  private:
    CPSlideDesignDlg* owner_;
    std::int32_t id_ = -1;
    IPSObserver* site_ = nullptr;
  };

  CPSlidesGrid* m_pGrid = nullptr;
  XSDocObserver m_xDocObserver{this};
  QCheckBox* check_ = nullptr;
  QLabel* caption_ = nullptr;
  QWidget* frame_ = nullptr;
  QWidget* place_ = nullptr;
  /// The document the observer was given to; the observer's site is only touched while it is open.
  CPDoc* attached_ = nullptr;
  /// The attached document was one of the application's open documents (then it is checked again).
  bool attachedWasOpen_ = false;
  bool AttachedIsAlive() const;
};

/// The slide pane: it hosts the layout picker and sizes it to itself.
class CPSlidePane : public QWidget {
public:
  explicit CPSlidePane(QWidget* parent = nullptr);
  ~CPSlidePane() override;
  void SetDocument(CPDoc* document);
  void ClearDocument();
  CPSlideDesignDlg* DesignDialog() const { return m_pDesignDlg; }

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  CPSlideDesignDlg* m_pDesignDlg = nullptr;
};

/// The spelling pane: each wrong word is also shown selected in the editor; the end of a check tells
/// the user.
class CPSpellPane : public CVLSpellPane {
public:
  explicit CPSpellPane(CSpeller* speller = nullptr, QWidget* parent = nullptr);
  void SetDocument(CPDoc* document) { document_ = document; }
  void ClearDocument() { document_ = nullptr; }
  CPDoc* Document() const { return document_; }
  void onWrongWord(const SpellWrongWord& wrong) override;
  void endSpell() override;

private:
  CPDoc* document_ = nullptr;
};
