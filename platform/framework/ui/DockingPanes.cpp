/*
 * Docks panes on a QMainWindow by numeric id and turns their arrangement into text that the
 * profile can keep. The manager must be installed on a frame before it can create panes, and a
 * pane stays in its list until Qt destroys it. A pane starts empty: when it is about to be shown,
 * or turns visible some other way, the manager calls the owner's handler, which can attach a
 * window. A layout pairs the frame's saveState bytes with the pane ids, and Deserialize checks
 * both before it accepts them.
 */
#include "platform/framework/ui/DockingPanes.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/base/Profile.h"
#include "platform/framework/ui/CommandUi.h"

namespace framework::ui {
namespace {

constexpr char16_t kLayoutKey[] = u"Layout";
constexpr char kLayoutMagic[] = "VLPANES1";

// QMainWindow matches saved dock state to docks by object name, so this must give the same name in
// each run and on the probe frame in Deserialize. Id 7 gives "Pane7"; another format would orphan
// the layouts already kept.
QString PaneName(std::uint32_t id) { return QStringLiteral("Pane%1").arg(id); }

// kLeft and unknown values share the default, so a pane still gets a valid area.
Qt::DockWidgetArea AreaOf(int direction) {
  switch (direction) {
    case pane_direction::kTop: return Qt::TopDockWidgetArea;
    case pane_direction::kRight: return Qt::RightDockWidgetArea;
    case pane_direction::kBottom: return Qt::BottomDockWidgetArea;
    default: return Qt::LeftDockWidgetArea;
  }
}

/// The pane's client: holds the attached window and asks for the pane's preferred size, so that a
/// pane takes the size it was made with whatever window comes into it.
class PaneHost final : public QWidget {
public:
  PaneHost(QSize preferred, QWidget* parent) : QWidget(parent), preferred_(preferred) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  QSize sizeHint() const override { return preferred_; }
  // The same floor of 40 that the pane's constructor puts on the preferred size, so sizeHint() is
  // never below the minimum.
  QSize minimumSizeHint() const override { return {40, 40}; }

private:
  QSize preferred_;
};

}  // namespace

// ---- pane -------------------------------------------------------------------------------------------

CVLDockingPane::CVLDockingPane(std::uint32_t id, const QRect& rect, CVLDockingPaneManager* manager, QWidget* parent)
    : QDockWidget(parent), id_(id), preferred_(std::max(rect.width(), 40), std::max(rect.height(), 40)) {
  setObjectName(PaneName(id));
  SetCommandId(this, id);
  host_ = new PaneHost(preferred_, this);
  setWidget(host_);
  // A pane the user brings into view (its tab clicked, or shown by the frame's own menu) still gets
  // its window first.
  QObject::connect(this, &QDockWidget::visibilityChanged, manager, [this, manager](bool visible) {
    // After ShowPane the owner has normally attached a window, so child_ is set and nothing is
    // asked twice. If it attached none, turning visible asks again.
    if (visible && !child_) manager->NotifyAboutToShow(this);
  });
}

// The window taken out stays a child of host_, since removing it from a layout does not change its
// parent; it dies with the pane unless someone reparents it. Null just empties the pane. child_ is
// a QPointer, so a window deleted elsewhere makes the pane count as empty again.
void CVLDockingPane::Attach(QWidget* window) {
  if (window == child_) return;
  if (child_) {
    host_->layout()->removeWidget(child_);
    child_->hide();
  }
  child_ = window;
  if (window) {
    host_->layout()->addWidget(window);
    window->show();
  }
}

// Reads the pane's own hide flag, not its visibility on screen, so panes do not count as closed
// merely because their frame is not shown.
bool CVLDockingPane::IsClosed() const { return isHidden(); }

// ---- layouts ----------------------------------------------------------------------------------------

void CVLDockingPaneLayout::Capture() {
  // Cleared first, so a capture without a manager or frame leaves an invalid layout rather than an
  // old one.
  panes_.clear();
  state_.clear();
  if (!manager_ || !manager_->GetSite()) return;
  for (CVLDockingPane* p : manager_->GetPaneList()) panes_.push_back(p->GetID());
  state_ = manager_->GetSite()->saveState(CVLDockingPaneManager::kStateVersion);
}

bool CVLDockingPaneLayout::Apply() const {
  if (!manager_ || !manager_->GetSite() || state_.isEmpty()) return false;
  // Panes that come into view get their windows as they become visible.
  return manager_->GetSite()->restoreState(state_, CVLDockingPaneManager::kStateVersion);
}

// manager_ is left alone: the copy still applies to the frame of its own manager.
void CVLDockingPaneLayout::Copy(const CVLDockingPaneLayout& other) {
  state_ = other.state_;
  panes_ = other.panes_;
}

// Three fields parted by spaces: panes 5 and 7 give "VLPANES1 5,7 " and then the state. Base64
// contains neither spaces nor commas, so Deserialize can split the text without escapes.
std::u16string CVLDockingPaneLayout::Serialize() const {
  QStringList ids;
  for (std::uint32_t id : panes_) ids << QString::number(id);
  const QString text = QStringLiteral("%1 %2 %3")
                           .arg(QLatin1String(kLayoutMagic), ids.join(QLatin1Char(',')),
                                QString::fromLatin1(state_.toBase64()));
  return text.toStdU16String();
}

// Members are assigned only after the last check, so any refusal leaves the layout untouched.
bool CVLDockingPaneLayout::Deserialize(std::u16string_view text) {
  if (!manager_ || text.size() > 1'000'000) return false;
  const QStringList parts = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()))
                                .split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (parts.size() != 3 || parts[0] != QLatin1String(kLayoutMagic)) return false;
  // Kept for exactly the panes this manager has (in any order): a layout of other panes is foreign.
  std::vector<std::uint32_t> ids;
  for (const QString& s : parts[1].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    const uint id = s.toUInt(&ok);
    if (!ok) return false;
    ids.push_back(id);
  }
  std::vector<std::uint32_t> have;
  for (CVLDockingPane* p : manager_->GetPaneList()) have.push_back(p->GetID());
  // Sorted copies make order irrelevant while ids keeps the stored order: "7,5" matches panes 5
  // and 7. Repeats still count, so "5,5" does not.
  std::vector<std::uint32_t> sortedIds = ids, sortedHave = have;
  std::sort(sortedIds.begin(), sortedIds.end());
  std::sort(sortedHave.begin(), sortedHave.end());
  if (sortedIds != sortedHave) return false;
  const auto decoded =
      QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.isEmpty()) return false;
  // The state must be one the frame would take: tried on a frame of its own with the same panes.
  QMainWindow probe;
  // restoreState finds docks by name, so the probe needs docks named like the real ones. The live
  // frame is not touched until Apply.
  for (std::uint32_t id : ids) {
    auto* dock = new QDockWidget(&probe);
    dock->setObjectName(PaneName(id));
    probe.addDockWidget(Qt::LeftDockWidgetArea, dock);
  }
  if (!probe.restoreState(decoded.decoded, CVLDockingPaneManager::kStateVersion)) return false;
  state_ = decoded.decoded;
  panes_ = std::move(ids);
  return true;
}

bool CVLDockingPaneLayout::Load(std::u16string_view section) {
  const std::u16string text = base::AppProfile().GetString(section, kLayoutKey, u"");
  if (text.empty()) return false;
  return Deserialize(text);
}

bool CVLDockingPaneLayout::Save(std::u16string_view section) const {
  // An empty layout is not written, so what the section already holds stays.
  if (state_.isEmpty()) return false;
  return base::AppProfile().WriteString(section, kLayoutKey, Serialize());
}

// ---- manager ----------------------------------------------------------------------------------------

CVLDockingPaneManager::CVLDockingPaneManager() = default;

// Panes are children of the frame and are not deleted here. Their connections use the manager as
// context, so Qt drops them with it and a pane destroyed later does not call back.
CVLDockingPaneManager::~CVLDockingPaneManager() = default;

bool CVLDockingPaneManager::InstallDockingPanes(QMainWindow* frame) {
  // frame_ is a QPointer, so once its frame is destroyed the manager can be installed on another.
  if (!frame || frame_) return false;
  frame_ = frame;
  // The side areas run the whole height: a bottom pane lies between them.
  frame->setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
  frame->setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
  frame->setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
  frame->setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
  frame->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks);
  return true;
}

CVLDockingPane* CVLDockingPaneManager::CreatePane(std::uint32_t id, const QRect& rect, int direction,
                                                   CVLDockingPane* neighbour) {
  // Ids must be unique: the object name is made from the id, and FindPane returns the first match.
  if (!frame_ || FindPane(id)) return nullptr;
  auto* pane = new CVLDockingPane(id, rect, this, frame_);
  panes_.push_back(pane);
  // destroyed is emitted from the QObject destructor, when the pane part is already gone, so the
  // pointer may only be compared here, not used.
  QObject::connect(pane, &QObject::destroyed, this, [this, pane] {
    panes_.erase(std::remove(panes_.begin(), panes_.end(), pane), panes_.end());
  });
  // A neighbour that is not docked in this frame gives NoDockWidgetArea, and the pane then goes to
  // the side named by direction.
  if (neighbour && frame_->dockWidgetArea(neighbour) != Qt::NoDockWidgetArea) {
    frame_->addDockWidget(frame_->dockWidgetArea(neighbour), pane);
    frame_->splitDockWidget(neighbour, pane, direction == pane_direction::kLeft || direction == pane_direction::kRight
                                                 ? Qt::Horizontal
                                                 : Qt::Vertical);
  } else {
    frame_->addDockWidget(AreaOf(direction), pane);
  }
  return pane;
}

void CVLDockingPaneManager::AttachPane(CVLDockingPane* pane, CVLDockingPane* neighbour) {
  if (!frame_ || !pane || !neighbour || pane == neighbour) return;
  frame_->tabifyDockWidget(neighbour, pane);
}

CVLDockingPane* CVLDockingPaneManager::FindPane(std::uint32_t id) const {
  for (CVLDockingPane* p : panes_)
    if (p->GetID() == id) return p;
  return nullptr;
}

int CVLDockingPaneManager::NotifyAboutToShow(CVLDockingPane* pane) {
  if (!pane || pane->GetChild() || !notify || notifying_) return 0;
  // The handler may show panes itself, which leads back here through visibilityChanged. While the
  // flag is set, such nested calls return 0 without reaching the handler.
  notifying_ = true;
  const int result = notify(kPaneAboutToShow, pane);
  notifying_ = false;
  return result;
}

void CVLDockingPaneManager::ShowPane(std::uint32_t id, bool activate) {
  CVLDockingPane* pane = FindPane(id);
  if (!pane) return;
  // Asked before show() so that the window is in place when the pane appears. The result is not
  // used: the pane is shown even if it stays empty.
  NotifyAboutToShow(pane);
  pane->show();
  pane->raise();  // the front tab of its area
  if (activate && pane->GetChild()) pane->GetChild()->setFocus(Qt::OtherFocusReason);
}

void CVLDockingPaneManager::ClosePane(std::uint32_t id) {
  // Only hidden: the pane keeps its window and its place in the list, ready for ShowPane.
  if (CVLDockingPane* pane = FindPane(id)) pane->hide();
}

void CVLDockingPaneManager::CloseAllPanes() {
  for (CVLDockingPane* p : panes_) p->hide();
}

CVLDockingPane* CVLDockingPaneManager::GetFocusedPane() const {
  if (!frame_) return nullptr;
  QWidget* focus = QApplication::focusWidget();
  if (!focus) return nullptr;
  for (CVLDockingPane* p : panes_)
    if (p->isAncestorOf(focus)) return p;
  return nullptr;
}

void CVLDockingPaneManager::SetIcon(std::uint32_t id, const QImage& bitmap, QColor mask) {
  CVLDockingPane* pane = FindPane(id);
  if (!pane || bitmap.isNull()) return;
  QImage image = bitmap.convertToFormat(QImage::Format_ARGB32);
  // Alpha is dropped on both sides, so only colour decides: a mask of red 255, green 0, blue 255
  // gives 0xFF00FF, and a pixel 0xFFFF00FF becomes 0, fully transparent. The ARGB32 conversion
  // above is what lets a scan line be read as QRgb values.
  const QRgb key = mask.rgb() & 0xFFFFFF;
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
  }
  pane->setWindowIcon(QIcon(QPixmap::fromImage(image)));
}

QIcon CVLDockingPaneManager::GetIcon(std::uint32_t id) const {
  CVLDockingPane* pane = FindPane(id);
  return pane ? pane->windowIcon() : QIcon();
}

void CVLDockingPaneManager::OnSetPreviewMode(bool preview) {
  if (preview) {
    hiddenForPreview_.clear();
    for (CVLDockingPane* p : panes_)
      if (p->IsShown()) {
        // Ids are kept rather than pointers, so a pane destroyed during the preview is simply not
        // found afterwards. Panes already closed are not recorded and stay closed.
        hiddenForPreview_.push_back(p->GetID());
        p->hide();
      }
    return;
  }
  for (std::uint32_t id : hiddenForPreview_)
    if (CVLDockingPane* p = FindPane(id)) p->show();
  hiddenForPreview_.clear();
}

void CVLDockingPaneManager::SetShowContentsWhileDragging(bool on) {
  if (!frame_) return;
  // Qt moves docked contents live unless the frame drags outlines only.
  QMainWindow::DockOptions options = frame_->dockOptions();
  // Only this flag changes; the tabbing and nesting options set at installation are kept.
  options.setFlag(QMainWindow::AnimatedDocks, on);
  frame_->setDockOptions(options);
}

}  // namespace framework::ui
