/*
 * Shows the formatting property pages and moves values between their controls and an attribute
 * set. InstallPropertySheets registers a factory for the page ids, hands RunSheet to the
 * show-properties hooks and publishes gSheets, whose Show methods create a hook, let it show the
 * sheet and destroy it. A page is little more than a constructor: it adds controls to FormPage's
 * form and pushes Binding pairs, which ReadValues and WriteValues run in the order they were
 * added. Load has to run before store, because a store generally compares the control with what
 * load left there and writes on a difference.
 */
#include "app/PropertyPages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVariant>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "app/CPShowPropsHook.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/drawing/PropertyIds.h"
#include "platform/framework/ComDlgUtils.h"
#include "platform/framework/ui/OlePropSheet.h"

namespace vl {
namespace {

using framework::ui::COlePropPage;
using framework::ui::COlePropSheet;
namespace pg = drawing::pages;
using drawing::prop::BitsFloat;
using drawing::prop::FloatBits;

// A null set, or a lookup that does not return S_OK, gives the fallback. The fallback has to be in
// the property's own encoding: PositionPage can pass 0 for a float because the bits of 0.0f are
// all zero.
std::int32_t WordOf(IAttributeSet* set, std::int32_t id, std::int32_t fallback) {
  std::int32_t v = 0;
  return set && set->Lookup(id, 1, &v) == S_OK ? v : fallback;
}

QString ToQt(const std::u16string& s) { return QString::fromStdU16String(s); }

/// A button that shows a colour and lets the user choose another.
class ColorButton final : public QPushButton {
public:
  explicit ColorButton(QWidget* parent) : QPushButton(parent) {
    setMinimumWidth(90);
    // The chosen colour goes into the button alone; the working set gets it when the binding's
    // store runs. A false result from ChooseColor leaves the button as it was.
    QObject::connect(this, &QPushButton::clicked, this, [this] {
      std::uint32_t c = Rgb();
      if (framework::ui::ChooseColor(c, window())) SetRgb(c);
    });
  }
  /// The colour (0x00BBGGRR), kept in the property "vlRgb" so that scripts can choose one too.
  void SetRgb(std::uint32_t rgb) {
    // The top byte is cut off here and in Rgb, so that BindColor compares pure 24-bit colours.
    const std::uint32_t v = rgb & 0xFFFFFF;
    setProperty("vlRgb", QVariant::fromValue<quint32>(v));
    // Red sits in the low byte, while QColor takes red first: 0x0000FF becomes 255, 0, 0 and the
    // text #FF0000.
    const QColor c(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
    setText(c.name(QColor::HexRgb).toUpper());
    // The text has to stand out from its own background: white with lightness 255 gets black text,
    // the grey 0x808080 with 128 is not above the limit and gets white.
    setStyleSheet(QStringLiteral("background-color: %1; color: %2;")
                      .arg(c.name(), c.lightness() > 128 ? QStringLiteral("black") : QStringLiteral("white")));
  }
  // Before the first SetRgb the property is unset, and an invalid variant converts to 0, which is
  // black.
  std::uint32_t Rgb() const { return property("vlRgb").value<quint32>() & 0xFFFFFF; }
};

/// One control tied to the working set: loaded when the page becomes active, stored only when the
/// user changed it, so that values the sheet merely shows go back untouched.
struct Binding {
  // Accepts a null set and then shows the fallbacks.
  std::function<void(IAttributeSet*)> load;
  // Needs a real set, because it calls SetValue on it directly.
  std::function<void(IAttributeSet*)> store;
};

/// The base of the pages: a form in a group box and the bindings.
class FormPage : public COlePropPage {
public:
  // The title serves as page caption, window title and group box heading. The stretch below the
  // box takes up spare height, so the form stays at the top of a tall sheet.
  FormPage(const GUID& id, const QString& title) : COlePropPage(id) {
    SetCaption(title);
    setWindowTitle(title);
    auto* outer = new QVBoxLayout(this);
    box_ = new QGroupBox(title, this);
    form_ = new QFormLayout(box_);
    form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    outer->addWidget(box_);
    outer->addStretch(1);
  }

protected:
  // Loading runs in the order of the bindings, and each load also records the value its store will
  // compare with, where it keeps one.
  void ReadValues(IAttributeSet* working) override {
    for (Binding& b : bindings_) b.load(working);
  }
  // Stores run in the order the constructor added them, which FillPage relies on: its type is
  // written before its colour, and the colour may then overrule the type. No binding can refuse a
  // value, so the result is true.
  bool WriteValues(IAttributeSet* working) override {
    for (Binding& b : bindings_) b.store(working);
    return true;
  }
  // A page without a sheet works in plain points: factor 1.0 here and an empty unit name from
  // Unit.
  double Pt2Unit() const { return OleSheet() ? OleSheet()->Pt2Unit() : 1.0; }
  std::u16string Unit() const { return OleSheet() ? OleSheet()->UnitName() : std::u16string(); }
  // The sheet turns a stored value, which may be a scheme reference, into a real colour for the
  // given property. Without a sheet the low 24 bits are taken as the colour.
  std::uint32_t Resolve(std::int32_t id, std::uint32_t value) const {
    return OleSheet() ? OleSheet()->ResolveColor(id, value) : value & 0xFFFFFF;
  }

  // Returns the control with its own type, so a page can create, name and bind it in one
  // expression. The object name lets code outside the page find the control with findChild, so
  // renaming one can break such a lookup.
  template <typename W>
  W* Add(const QString& label, W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    form_->addRow(label, w);
    return w;
  }
  // The entries go in before any binding loads, since setCurrentIndex on an empty combo would
  // select nothing.
  QComboBox* Combo(const QString& label, const char* name, const QStringList& items) {
    auto* c = Add(label, new QComboBox(box_), name);
    c->addItems(items);
    return c;
  }

  /// A combo whose entries stand for the given values of one property.
  void BindCombo(std::int32_t id, QComboBox* combo, std::vector<std::int32_t> values, std::int32_t fallback) {
    // Both lambdas copy this pointer and so share one value, which a plain captured int could not
    // give them. The -1 matches no entry, so a store that ran before the first load would write
    // entry 0 as if the user had chosen it.
    auto loaded = std::make_shared<int>(-1);
    bindings_.push_back(
        {[=](IAttributeSet* s) {
           // The entries and the values must run in parallel. With the line join's {2, 0, 1} a
           // stored 1 selects entry 2, Miter, and choosing entry 0, Round, stores 2.
           const std::int32_t v = WordOf(s, id, fallback);
           int index = 0;
           // A value that is not in the list leaves index 0 selected. It stays unchanged in the
           // set until the user picks another entry, because 0 is also what gets recorded as
           // loaded.
           for (std::size_t i = 0; i < values.size(); ++i)
             if (values[i] == v) index = static_cast<int>(i);
           combo->setCurrentIndex(index);
           *loaded = index;
         },
         [=](IAttributeSet* s) {
           const int index = combo->currentIndex();
           // An index of -1 means that nothing is selected; the range test also covers a combo
           // with more entries than values. Recording the index after the write keeps a second
           // store from writing it again.
           if (index == *loaded || index < 0 || index >= static_cast<int>(values.size())) return;
           s->SetValue(id, values[static_cast<std::size_t>(index)]);
           *loaded = index;
         }});
  }
  // The on and off values are free to be any two numbers. A stored value other than off counts as
  // checked and is kept as it is until the user toggles the box.
  void BindCheck(std::int32_t id, QCheckBox* check, std::int32_t on, std::int32_t off, std::int32_t fallback) {
    auto loaded = std::make_shared<bool>(false);
    bindings_.push_back({[=](IAttributeSet* s) {
                           *loaded = WordOf(s, id, fallback) != off;
                           // The box shows a yes or no, so the exact stored number is not kept
                           // here; an unchanged box must therefore write nothing.
                           check->setChecked(*loaded);
                         },
                         [=](IAttributeSet* s) {
                           if (check->isChecked() == *loaded) return;
                           s->SetValue(id, check->isChecked() ? on : off);
                           *loaded = check->isChecked();
                         }});
  }
  /// A colour value; a chosen colour replaces a scheme reference only when the user changed it.
  void BindColor(std::int32_t id, ColorButton* button, std::uint32_t fallback, std::function<void(IAttributeSet*)> also = {}) {
    // Holds the resolved colour, not the raw value. Choosing exactly the colour already shown
    // therefore writes nothing and leaves a scheme reference in place.
    auto loaded = std::make_shared<std::uint32_t>(0);
    bindings_.push_back({[=](IAttributeSet* s) {
                           const auto v = static_cast<std::uint32_t>(WordOf(s, id, static_cast<std::int32_t>(fallback)));
                           // Resolving needs the sheet, so it happens at load time and not when
                           // the page is built.
                           button->SetRgb(Resolve(id, v));
                           *loaded = button->Rgb();
                         },
                         [=](IAttributeSet* s) {
                           if (button->Rgb() == *loaded) return;
                           s->SetValue(id, static_cast<std::int32_t>(button->Rgb()));
                           // The extra step runs after the colour is written and is skipped when
                           // the colour did not change.
                           if (also) also(s);
                           *loaded = button->Rgb();
                         }});
  }
  /// A length in points (a float's bits), shown and typed in the display unit, or in points for
  /// the small lengths of lines and shadows.
  void BindLength(std::int32_t id, QLineEdit* edit, float fallback, bool inPoints = false) {
    // The text itself is remembered, not the number. An untouched field is not parsed back, so a
    // length that the text shows rounded keeps its full precision in the set.
    auto loaded = std::make_shared<QString>();
    bindings_.push_back({[=](IAttributeSet* s) {
                           std::int32_t bits = 0;
                           // The set holds the float's bit pattern in an integer: 0.75 points is
                           // 0x3F400000. Converting the integer by value instead would give a huge
                           // number.
                           const float points = s && s->Lookup(id, 1, &bits) == S_OK ? BitsFloat(bits) : fallback;
                           // Pt2Unit scales from points to the display unit, so it is left out
                           // when the field is in points anyway.
                           edit->setText(ToQt(inPoints ? VLComDlgUtils::FormatOutput(points, u"pt")
                                                       : VLComDlgUtils::FormatOutput(points * Pt2Unit(), Unit())));
                           *loaded = edit->text();
                         },
                         [=](IAttributeSet* s) {
                           if (edit->text() == *loaded) return;
                           // The result is stored as points without dividing by Pt2Unit, so
                           // converting from the unit is ParseNumber's part. It must be given the
                           // same unit that the load used for the text.
                           const double points = VLComDlgUtils::ParseNumber(edit->text().toStdU16String(),
                                                                            inPoints ? u"pt" : Unit());
                           s->SetValue(id, FloatBits(static_cast<float>(points)));
                           *loaded = edit->text();
                         }});
  }
  /// A 16.16 fixed value shown scaled (percent of opacity, degrees).
  void BindFixed(std::int32_t id, QDoubleSpinBox* spin, double scale, double fallback) {
    // Read back from the spin box after setValue, which clamps to the range and rounds to the
    // shown decimals. Comparing with the raw value would make a rounded but untouched number look
    // edited.
    auto loaded = std::make_shared<double>(0);
    bindings_.push_back({[=](IAttributeSet* s) {
                           std::int32_t v = 0;
                           // With scale 100 a stored 32768 is 0.5 and shows as 50. The fallback is
                           // given before scaling, so 1.0 shows as 100.
                           const double value = s && s->Lookup(id, 1, &v) == S_OK ? v / 65536.0 : fallback;
                           spin->setValue(value * scale);
                           *loaded = spin->value();
                         },
                         [=](IAttributeSet* s) {
                           if (spin->value() == *loaded) return;
                           // The reverse of the load: 50 / 100 * 65536 gives 32768. Rounding
                           // instead of truncating avoids losing one unit to floating-point error.
                           s->SetValue(id, static_cast<std::int32_t>(std::lround(spin->value() / scale * 65536.0)));
                           *loaded = spin->value();
                         }});
  }
  QLineEdit* Length(const QString& label, const char* name) { return Add(label, new QLineEdit(box_), name); }
  // Whole numbers by default; a page that needs decimals has to raise them before the first load,
  // as RotationPage does.
  QDoubleSpinBox* Spin(const QString& label, const char* name, double low, double high, const QString& suffix) {
    auto* s = Add(label, new QDoubleSpinBox(box_), name);
    s->setRange(low, high);
    s->setDecimals(0);
    s->setSuffix(suffix);
    return s;
  }

  // Parent of the controls, which Qt deletes along with the page.
  QGroupBox* box_;
  QFormLayout* form_;
  // The lambdas hold plain pointers to the controls and some hold the page itself. That works
  // because the page owns both the controls and this list.
  std::vector<Binding> bindings_;
};

using namespace drawing::prop;
// Property ids that are named here; the other unqualified ones come from drawing::prop.
constexpr std::int32_t kFillOpacity = 386, kFillBlip = 390, kFillAngle = 395, kFillFocus = 396;
constexpr std::int32_t kLineDashing = 462, kLineStartArrow = 464, kLineEndArrow = 465;
constexpr std::int32_t kLineStartArrowWidth = 466, kLineStartArrowLength = 467;
constexpr std::int32_t kLineEndArrowWidth = 468, kLineEndArrowLength = 469;
constexpr std::int32_t kLineJoin = 470, kLineCap = 471;
constexpr std::int32_t kShadowOpacity = 516, kShadowOffsetX = 517, kShadowOffsetY = 518;
constexpr std::int32_t kWrapText = 133, kAnchorText = 135;

/// The fill: none, solid, gradient, pattern or picture, the colour and its transparency.
class FillPage final : public FormPage {
public:
  FillPage(const GUID& id, const QString& title) : FormPage(id, title) {
    // The qualified page_controls::kFillType is the control's object name, while the plain
    // kFillType used below is the property id.
    auto* type = Combo(QStringLiteral("Fill:"), vl::page_controls::kFillType,
                       {QStringLiteral("No fill"), QStringLiteral("Solid"), QStringLiteral("Gradient"),
                        QStringLiteral("Pattern"), QStringLiteral("Picture")});
    auto* color = Add(QStringLiteral("Colour:"), new ColorButton(box_), vl::page_controls::kFillColor);
    auto* opacity = Spin(QStringLiteral("Transparency:"), "FillTransparency", 0, 100, QStringLiteral(" %"));
    auto loaded = std::make_shared<int>(-1);
    bindings_.push_back({[=](IAttributeSet* s) {
                           const bool filled = WordOf(s, kFilled, 1) != 0;
                           const std::int32_t t = WordOf(s, kFillType, 0);
                           // The combo's order differs from the stored types: 0 is entry 1, 1 is
                           // entry 3, 2 and 3 are both entry 4, and the remaining types show as
                           // Gradient. With kFilled at 0 the type is ignored and entry 0 is shown.
                           int index = !filled ? 0 : t == 0 ? 1 : t == 1 ? 3 : (t == 2 || t == 3) ? 4 : 2;
                           type->setCurrentIndex(index);
                           *loaded = index;
                         },
                         [=](IAttributeSet* s) {
                           const int index = type->currentIndex();
                           // Several types share an entry, so an unchanged entry must not be
                           // written. A stored type 2 shows as Picture and would otherwise turn
                           // into 3.
                           if (index == *loaded) return;
                           *loaded = index;
                           // Choosing No fill clears the flag alone; the old type stays in the
                           // set.
                           s->SetValue(kFilled, index == 0 ? 0 : 1);
                           // Indexed by combo entry: Gradient, entry 2, stores 7 and Pattern,
                           // entry 3, stores 1. Slot 0 is a filler that the test below skips.
                           static constexpr std::int32_t kTypes[] = {0, 0, 7, 1, 3};
                           if (index > 0) s->SetValue(kFillType, kTypes[index]);
                         }});
    // A colour chosen while there is no fill asks for a solid fill.
    BindColor(kFillColor, color, 0xFFFFFF, [=](IAttributeSet* s) {
      // The type's store has already run, so this sees the entry the user left selected. It writes
      // the flag and type itself and moves the combo to Solid to match.
      if (type->currentIndex() != 0) return;
      s->SetValue(kFilled, 1);
      s->SetValue(kFillType, 0);
      type->setCurrentIndex(1);
    });
    // Transparency is 100 % minus the opacity.
    auto loadedOpacity = std::make_shared<double>(0);
    // A binding of its own, since BindFixed has no way to subtract from 100. The starting value
    // 65536 is full opacity, so a null set shows 0 % transparency.
    bindings_.push_back({[=](IAttributeSet* s) {
                           std::int32_t v = 65536;
                           if (s) s->Lookup(kFillOpacity, 1, &v);
                           // A stored 45875 is about 70 % opacity and shows as 30. Storing 30
                           // after an edit gives 70 * 655.36, rounded to 45875 again.
                           opacity->setValue(std::round(100.0 - v / 655.36));
                           *loadedOpacity = opacity->value();
                         },
                         [=](IAttributeSet* s) {
                           if (opacity->value() == *loadedOpacity) return;
                           s->SetValue(kFillOpacity, static_cast<std::int32_t>(std::lround((100.0 - opacity->value()) * 655.36)));
                           *loadedOpacity = opacity->value();
                         }});
  }
};

/// The second colour and the shading of a gradient, the pattern of a pattern fill.
class FillEffectsPage final : public FormPage {
public:
  FillEffectsPage(const GUID& id, const QString& title) : FormPage(id, title) {
    BindColor(kFillBackColor, Add(QStringLiteral("Second colour:"), new ColorButton(box_), "FillBackColor"), 0xFFFFFF);
    // The scale of 1.0 shows the fixed value as degrees directly: 45 degrees is stored as 45 *
    // 65536 = 2949120.
    BindFixed(kFillAngle, Spin(QStringLiteral("Gradient angle:"), "FillAngle", -360, 360, QStringLiteral(" °")), 1.0, 0.0);
    // The focus is a plain whole percentage in the set, not a 16.16 value, so BindFixed would not
    // fit: 50 is stored as 50.
    auto* focus = Spin(QStringLiteral("Gradient focus:"), "FillFocus", -100, 100, QStringLiteral(" %"));
    auto loaded = std::make_shared<double>(0);
    bindings_.push_back({[=](IAttributeSet* s) {
                           focus->setValue(WordOf(s, kFillFocus, 0));
                           *loaded = focus->value();
                         },
                         [=](IAttributeSet* s) {
                           if (focus->value() == *loaded) return;
                           s->SetValue(kFillFocus, static_cast<std::int32_t>(focus->value()));
                           *loaded = focus->value();
                         }});
    QStringList patterns;
    std::vector<std::int32_t> values;
    for (int i = 0; i < 48; ++i) {
      // The captions count from 1 and the stored index from 0, so Pattern 1 is stored as 0 and
      // Pattern 48 as 47.
      patterns << QStringLiteral("Pattern %1").arg(i + 1);
      values.push_back(i);
    }
    auto* pattern = Combo(QStringLiteral("Pattern:"), "FillPattern", patterns);
    pattern->setToolTip(QStringLiteral("Used when the fill is a pattern."));
    loadedPattern_ = std::make_shared<int>(-1);
    bindings_.push_back({[=, this](IAttributeSet* s) {
                           // An index outside 0 to 47 shows as the nearest end, and the set keeps
                           // its own number unless the user picks another pattern.
                           pattern->setCurrentIndex(std::clamp(WordOf(s, kFillBlip, 0), 0, 47));
                           *loadedPattern_ = pattern->currentIndex();
                           // A picture fill keeps its picture: the pattern index shares its property.
                           pattern->setEnabled(WordOf(s, kFillType, 0) == 1);
                         },
                         [=, this](IAttributeSet* s) {
                           // A disabled combo must not write, because for other fill types the
                           // same property can hold something other than a pattern index.
                           if (!pattern->isEnabled() || pattern->currentIndex() == *loadedPattern_) return;
                           s->SetValue(kFillBlip, pattern->currentIndex());
                           *loadedPattern_ = pattern->currentIndex();
                         }});
  }

private:
  std::shared_ptr<int> loadedPattern_;
};

class LinePage final : public FormPage {
public:
  LinePage(const GUID& id, const QString& title) : FormPage(id, title) {
    // A line whose property is absent shows as Solid line, because the fallback is 1.
    BindCombo(kLine, Combo(QStringLiteral("Line:"), "LineOn", {QStringLiteral("No line"), QStringLiteral("Solid line")}),
              {0, 1}, 1);
    BindColor(kLineColor, Add(QStringLiteral("Colour:"), new ColorButton(box_), "LineColor"), 0);
    // Line widths are shown in points whatever the display unit is, and an absent width shows as
    // 0.75.
    BindLength(kLineWidth, Length(QStringLiteral("Width:"), "LineWidth"), 0.75f, true);
    // The dash values follow the captions, not numeric order: Dash stores 6, Dash dot 8 and Long
    // dash 7. A value missing from the list, such as 1, shows as Solid but is kept until the user
    // changes the entry.
    BindCombo(kLineDashing,
              Combo(QStringLiteral("Dash:"), "LineDash",
                    {QStringLiteral("Solid"), QStringLiteral("Square dot"), QStringLiteral("Round dot"),
                     QStringLiteral("Dash"), QStringLiteral("Dash dot"), QStringLiteral("Long dash"),
                     QStringLiteral("Long dash dot"), QStringLiteral("Long dash dot dot")}),
              {0, 2, 5, 6, 8, 7, 9, 10}, 0);
    BindCombo(kLineJoin, Combo(QStringLiteral("Join:"), "LineJoin", {QStringLiteral("Round"), QStringLiteral("Bevel"), QStringLiteral("Miter")}),
              {2, 0, 1}, 2);
    // Here 2 stands for Flat and 0 for Round, whereas in the join list above 2 stands for Round.
    BindCombo(kLineCap, Combo(QStringLiteral("Cap:"), "LineCap", {QStringLiteral("Flat"), QStringLiteral("Round"), QStringLiteral("Square")}),
              {2, 0, 1}, 2);
  }
};

class ArrowsPage final : public FormPage {
public:
  ArrowsPage(const GUID& id, const QString& title) : FormPage(id, title) {
    // Both ends share these lists, and the entry position is the stored value. Inserting a caption
    // in the middle would shift the later ones against their values.
    const QStringList styles{QStringLiteral("None"),    QStringLiteral("Triangle"), QStringLiteral("Stealth"),
                             QStringLiteral("Diamond"), QStringLiteral("Oval"),     QStringLiteral("Open")};
    const QStringList widths{QStringLiteral("Narrow"), QStringLiteral("Medium"), QStringLiteral("Wide")};
    const QStringList lengths{QStringLiteral("Short"), QStringLiteral("Medium"), QStringLiteral("Long")};
    BindCombo(kLineStartArrow, Combo(QStringLiteral("Begin style:"), "BeginArrow", styles), {0, 1, 2, 3, 4, 5}, 0);
    // An arrow size that the set lacks shows as Medium, entry 1.
    BindCombo(kLineStartArrowWidth, Combo(QStringLiteral("Begin width:"), "BeginWidth", widths), {0, 1, 2}, 1);
    BindCombo(kLineStartArrowLength, Combo(QStringLiteral("Begin length:"), "BeginLength", lengths), {0, 1, 2}, 1);
    BindCombo(kLineEndArrow, Combo(QStringLiteral("End style:"), "EndArrow", styles), {0, 1, 2, 3, 4, 5}, 0);
    BindCombo(kLineEndArrowWidth, Combo(QStringLiteral("End width:"), "EndWidth", widths), {0, 1, 2}, 1);
    BindCombo(kLineEndArrowLength, Combo(QStringLiteral("End length:"), "EndLength", lengths), {0, 1, 2}, 1);
  }
};

class ShadowPage final : public FormPage {
public:
  ShadowPage(const GUID& id, const QString& title) : FormPage(id, title) {
    auto* on = Add(QStringLiteral("Shadow:"), new QCheckBox(QStringLiteral("Show a shadow"), box_), "ShadowOn");
    BindCheck(kShadow, on, 1, 0, 0);
    BindColor(kShadowColor, Add(QStringLiteral("Colour:"), new ColorButton(box_), "ShadowColor"), 0x808080);
    // The offsets use points, as the line width does, with 2 points for an absent value.
    BindLength(kShadowOffsetX, Length(QStringLiteral("Horizontal offset:"), "ShadowOffsetX"), 2.0f, true);
    BindLength(kShadowOffsetY, Length(QStringLiteral("Vertical offset:"), "ShadowOffsetY"), 2.0f, true);
    // The fixed fraction is scaled by 100 to percent. This shows opacity itself, while the fill
    // page shows its complement, transparency.
    BindFixed(kShadowOpacity, Spin(QStringLiteral("Opacity:"), "ShadowOpacity", 0, 100, QStringLiteral(" %")), 100.0, 1.0);
  }
};

class TextBoxPage final : public FormPage {
public:
  TextBoxPage(const GUID& id, const QString& title) : FormPage(id, title) {
    // The insets appear in the display unit, but the fallbacks are in points: 7.2 is a tenth of an
    // inch and 3.6 a twentieth.
    BindLength(kTextLeft, Length(QStringLiteral("Left inset:"), "InsetLeft"), 7.2f);
    BindLength(kTextRight, Length(QStringLiteral("Right inset:"), "InsetRight"), 7.2f);
    BindLength(kTextTop, Length(QStringLiteral("Top inset:"), "InsetTop"), 3.6f);
    BindLength(kTextBottom, Length(QStringLiteral("Bottom inset:"), "InsetBottom"), 3.6f);
    BindCombo(kAnchorText,
              Combo(QStringLiteral("Anchor:"), "TextAnchor",
                    {QStringLiteral("Top"), QStringLiteral("Middle"), QStringLiteral("Bottom"),
                     QStringLiteral("Top centred"), QStringLiteral("Middle centred"), QStringLiteral("Bottom centred")}),
              {0, 1, 2, 3, 4, 5}, 0);
    auto* wrap = Add(QStringLiteral("Wrapping:"), new QCheckBox(QStringLiteral("Word wrap text in the shape"), box_), "WordWrap");
    // Checked stores 0 and cleared stores 2, so the on value is the smaller one. An absent
    // property counts as wrapping.
    BindCheck(kWrapText, wrap, 0, 2, 0);
  }
};

/// Width and height (lengths) and their scale in percent.
class SizePage final : public FormPage {
public:
  SizePage(const GUID& id, const QString& title) : FormPage(id, title) {
    // Lengths and scales are separate bindings, and editing one does not update the other on the
    // page. Both can be written in one pass, the lengths first.
    BindLength(sheet_geometry::kWidth, Length(QStringLiteral("Width:"), vl::page_controls::kWidth), 0.0f);
    BindLength(sheet_geometry::kHeight, Length(QStringLiteral("Height:"), vl::page_controls::kHeight), 0.0f);
    BindPercent(sheet_geometry::kWidthPercent, Spin(QStringLiteral("Scale width:"), "ScaleWidth", 1, 10000, QStringLiteral(" %")));
    BindPercent(sheet_geometry::kHeightPercent, Spin(QStringLiteral("Scale height:"), "ScaleHeight", 1, 10000, QStringLiteral(" %")));
  }

private:
  void BindPercent(std::int32_t id, QDoubleSpinBox* spin) {
    // A set without a scale shows 100. The numbers are whole percentages, with no fixed-point or
    // float encoding.
    bindings_.push_back({[=](IAttributeSet* s) { spin->setValue(WordOf(s, id, 100)); },
                         [=](IAttributeSet* s) {
                           if (spin->value() != 100) s->SetValue(id, static_cast<std::int32_t>(spin->value()));
                         }});
  }
};

class PositionPage final : public FormPage {
public:
  PositionPage(const GUID& id, const QString& title) : FormPage(id, title) {
    BindLength(sheet_geometry::kLeft, Length(QStringLiteral("Horizontal:"), "PositionLeft"), 0.0f);
    BindLength(sheet_geometry::kTop, Length(QStringLiteral("Vertical:"), "PositionTop"), 0.0f);
    auto* slide = Add(QStringLiteral("Slide:"), new QLabel(box_), "SlideSize");
    // The slide size is for reading only, yet it needs a store: WriteValues calls it for each
    // binding, and calling an empty std::function throws.
    bindings_.push_back({[=, this](IAttributeSet* s) {
                           auto length = [&](std::int32_t geometryId) {
                             // The slide's lengths are float bits in points and are formatted like
                             // the edit fields above them, so the numbers can be compared
                             // directly.
                             return ToQt(VLComDlgUtils::FormatOutput(
                                 BitsFloat(WordOf(s, geometryId, 0)) * Pt2Unit(), Unit()));
                           };
                           slide->setText(QStringLiteral("%1 × %2").arg(length(sheet_geometry::kSlideWidth),
                                                                       length(sheet_geometry::kSlideHeight)));
                         },
                         [](IAttributeSet*) {}});
  }
};

class RotationPage final : public FormPage {
public:
  RotationPage(const GUID& id, const QString& title) : FormPage(id, title) {
    auto* spin = Spin(QStringLiteral("Rotation:"), "Rotation", -3600, 3600, QStringLiteral(" °"));
    // Spin sets no decimals, which would round an angle of 22.5 to a whole number as soon as it is
    // loaded.
    spin->setDecimals(1);
    auto loaded = std::make_shared<double>(0);
    bindings_.push_back({[=](IAttributeSet* s) {
                           // This angle is a float's bits, unlike the 16.16 gradient angle, so it
                           // cannot go through BindFixed.
                           spin->setValue(BitsFloat(WordOf(s, sheet_geometry::kRotation, 0)));
                           *loaded = spin->value();
                         },
                         [=](IAttributeSet* s) {
                           if (spin->value() == *loaded) return;
                           s->SetValue(sheet_geometry::kRotation, FloatBits(static_cast<float>(spin->value())));
                           *loaded = spin->value();
                         }});
  }
};

/// The place of a page this kind of object does not have.
class UnavailablePage final : public FormPage {
public:
  UnavailablePage(const GUID& id, const QString& title) : FormPage(id, title) {
    // No binding is added, so loading and storing this page leave the set alone.
    auto* label = new QLabel(QStringLiteral("Not available for this kind of object."), box_);
    label->setObjectName(QStringLiteral("Unavailable"));
    form_->addRow(label);
  }
};

template <typename Page>
void Register(const GUID& id, const char* title) {
  const QString t = QString::fromUtf8(title);
  // The factory keeps its own copy of the title, since it runs long after this call. The page is
  // made without a parent and passes to the caller as a plain pointer.
  framework::ui::RegisterOlePropPage(id, [t](const GUID& classId) -> COlePropPage* { return new Page(classId, t); });
}

// Lives as long as the program, so the pointer given to property_sheets needs no owner.
CPPropertySheets gSheets;
bool gInstalled = false;

QWidget* ParentOf(void* parent) {
  // The void pointer must have been made from a QWidget*, since the cast back does no adjustment
  // or type check. Null falls back to the active window, which can itself be null and leaves the
  // sheet without a parent.
  if (parent) return static_cast<QWidget*>(parent);
  return QApplication::activeWindow();
}

int RunSheet(const std::u16string& caption, void* parent, std::int32_t page, IUnknown* const* objects,
             std::int32_t count) {
  COlePropSheet sheet(ToQt(caption), ParentOf(parent), page);
  // The objects have to be set before the pages are created, and the pages before the dialog runs.
  sheet.SetObjects(count, objects);
  // A sheet that cannot make its pages is reported as cancelled, so the callers treat it as
  // nothing changed.
  if (!sheet.CreatePages()) return framework::ui::IDCANCEL;
  return sheet.DoModal();
}

}  // namespace

void RegisterPropertyPages() {
  // One class serves two ids with different titles. The page receives its id from the factory
  // call.
  Register<FillPage>(pg::kFill, "Fill");
  Register<FillPage>(pg::kBackground, "Background");
  Register<TextBoxPage>(pg::kTextBox, "Text Box");
  Register<FillEffectsPage>(pg::kFillEffects, "Fill Effects");
  Register<PositionPage>(pg::kPosition, "Position");
  Register<ArrowsPage>(pg::kArrows, "Arrows");
  Register<LinePage>(pg::kLine, "Line");
  Register<SizePage>(pg::kSize, "Size");
  Register<RotationPage>(pg::kRotation, "Rotation");
  Register<ShadowPage>(pg::kShadow, "Shadow");
  Register<UnavailablePage>(pg::kNoFill, "Fill");
  Register<UnavailablePage>(pg::kNoTextBox, "Text Box");
  Register<UnavailablePage>(pg::kNoFillEffects, "Fill Effects");
  Register<UnavailablePage>(pg::kNoArrows, "Arrows");
  Register<UnavailablePage>(pg::kNoRotation, "Rotation");
}

// True means the sheet was closed with OK. A cancelled sheet and a hook that could not be created
// both give false, so the caller cannot tell them apart.
bool CPPropertySheets::ShowObjectProperties(CPSelection& selection, std::int32_t page, void* parent) {
  CPShowObjectPropsHook* hook = CPShowObjectPropsHook::Create(&selection);
  if (!hook) return false;
  const std::int32_t result = hook->ShowPropertySheet(parent, page);
  // The result is copied out first, because the hook is gone after this call.
  CPShowPropsHook::Destroy(hook);
  return result == framework::ui::IDOK;
}

// Works as ShowObjectProperties does, with the hook for slides in place of the one for objects.
bool CPPropertySheets::ShowSlideProperties(CPSelection& selection, std::int32_t page, void* parent) {
  CPShowSlidePropsHook* hook = CPShowSlidePropsHook::Create(&selection);
  if (!hook) return false;
  const std::int32_t result = hook->ShowPropertySheet(parent, page);
  CPShowPropsHook::Destroy(hook);
  return result == framework::ui::IDOK;
}

void InstallPropertySheets() {
  RegisterPropertyPages();
  // The pages and the runner are in place before gSheets is published, so code that finds it can
  // open a sheet at once.
  CPShowPropsHook::SetSheetRunner(&RunSheet);
  property_sheets::Install(&gSheets);
  gInstalled = true;
}

void UninstallPropertySheets() {
  if (!gInstalled) return;
  // Another implementation may have been installed since, and it must stay. The page registrations
  // and the runner are not taken back.
  if (property_sheets::Current() == &gSheets) property_sheets::Install(nullptr);
  gInstalled = false;
}

}  // namespace vl
