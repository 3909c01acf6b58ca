#pragma once
// The character and paragraph formatting commands of the ribbon and the classic bars. Every command
// and update becomes a format request (control 1000, codes 1325 to 1332) sent to the main frame's
// route, answered by the open text editor or by the selected objects. One update of each group asks
// and caches the answer; its siblings and the toggles read the cache.
#include <QFont>
#include <QColor>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/CommandHandlers.h"
#include "platform/framework/Requests.h"
#include "platform/framework/ui/Ribbon.h"

class QWidget;

namespace text_format {
/// The toolkit's character-format notifications of the font combos: 0x1000 set, 0x1001 get.
constexpr std::uint32_t kSetFormatNotify = 0x1000, kGetFormatNotify = 0x1001;
constexpr std::uint32_t kFontName = 42307, kFontSize = 42308, kFontDialog = 40208;

struct CPCharFormatNotify {
  framework::NotifyHeader header;
  QWidget* control = nullptr;
  CHARFORMATW format;
};

/// A size text in points ("12", "10.5") as twips; 0 when it is no size.
std::int32_t GetTwipSize(const QString& text);
/// Twips as a point text ("12", "10.5").
QString TwipsToPointString(std::int32_t twips);

/// What the font dialog answers: the chosen font and colour, nothing on Cancel.
struct FontChoice {
  QFont font;
  QColor color;
};
/// The dialog itself (a QFontDialog by default); tests install their own.
using FontDialogDriver = std::function<std::optional<FontChoice>(const QFont& initial, const QColor& color)>;
FontDialogDriver SetFontDialogDriver(FontDialogDriver driver);
}  // namespace text_format

class IMP_commands_text : public CommandHandlerOf<CMainFrame> {
public:
  IMP_commands_text();
  explicit IMP_commands_text(CMainFrame* owner);

  const CHARFORMAT2W& CachedCharFormat() const { return m_cf; }
  const PARAFORMAT2& CachedParaFormat() const { return m_pf; }

protected:
  const framework::MessageMap* GetMessageMap() const override;

private:
  void ToggleEffect(DWORD bit);
  void OnBold() { ToggleEffect(0x1); }
  void OnItalic() { ToggleEffect(0x2); }
  void OnUnderline() { ToggleEffect(0x4); }
  void OnStrike() { ToggleEffect(0x8); }
  void OnGrow();
  void OnShrink();
  void OnBullets();
  void Align(WORD alignment);
  void OnAlignLeft() { Align(1); }
  void OnAlignCenter() { Align(3); }
  void OnAlignRight() { Align(2); }
  void OnAnchorTop();
  void OnAnchorMiddle();
  void OnAnchorBottom();
  void OnChangeCase(std::uint32_t id);
  void OnClearFormatting();
  void OnFontDialog();

  void OnUpdateCharAnswered(framework::CCmdUI* ui);
  void OnUpdateBullets(framework::CCmdUI* ui);
  void OnUpdateAnchorBottom(framework::CCmdUI* ui);
  void OnUpdateAnchorCached(framework::CCmdUI* ui);
  void OnUpdateAlignCenter(framework::CCmdUI* ui);
  void OnUpdateAlignCached(framework::CCmdUI* ui);
  void OnUpdateBold(framework::CCmdUI* ui);
  void OnUpdateEffectCached(framework::CCmdUI* ui);
  void OnUpdateFontName(framework::CCmdUI* ui);
  void OnUpdateFontSize(framework::CCmdUI* ui);
  void OnCreateControlNotify(framework::NotifyHeader* header, std::int32_t* result);
  void OnSetFormatNotify(text_format::CPCharFormatNotify* n, std::int32_t* result);
  void OnGetFormatNotify(text_format::CPCharFormatNotify* n, std::int32_t* result);
  void OnFontNameExecute(framework::ui::ControlNotifyRecord* r, std::int32_t* result);
  void OnFontSizeExecute(framework::ui::ControlNotifyRecord* r, std::int32_t* result);
  void UpdateCombo(framework::CCmdUI* ui, DWORD mask);

  CHARFORMAT2W m_cf;
  PARAFORMAT2 m_pf;
  std::int32_t m_charAnswered = 0;
  std::int32_t m_paraAnswered = 0;
  std::int32_t m_anchorAnswered = 0;
  std::int32_t m_anchor = 0;
};
