/*
 * Turns colour values into RGBA and makes the values. Resolution starts from a base colour, runs
 * the value's modifiers over it in list order and clamps at the end. A scheme entry gets its base
 * from a scheme, whose stored value may be another entry, so a depth count travels with the calls
 * and ends a cycle. The manager makes the values and shares those without modifiers for scheme
 * entries and system colours. The conversions at the end carry components to and from COLORREF
 * bytes.
 */
#include "drawingml/colour/Color.h"

#include <cmath>

#include "platform/gfx/Color.h"

namespace dgxio::color {

// ---- resolution ----

void BaseValue::ResolveAt(RGBA& out, AScheme* scheme, AValue* placeholder, bool withPlaceholder, int depth) const {
  // Base may return without writing (no scheme, or no placeholder to use), so opaque black must be
  // in place first. The modifiers still run on that black.
  out = RGBA{0, 0, 0, 1};
  Base(out, scheme, placeholder, withPlaceholder, depth);
  mods_.Apply(&out);
  // Clamping waits for the whole list so that component modifiers can pass 1 on the way: red 0.8
  // with redMod 2 and then redMod 0.5 ends at 0.8 again.
  Clamp(out);
}

void BaseValue::Resolve(RGBA& out, AScheme* scheme) const { ResolveAt(out, scheme, nullptr, false, 0); }

void BaseValue::ResolveWithPlaceholder(RGBA& out, AScheme* scheme, AValue* placeholder) const {
  ResolveAt(out, scheme, placeholder, true, 0);
}

void SchemeEntry::Base(RGBA& out, AScheme* scheme, AValue* placeholder, bool withPlaceholder, int depth) const {
  if (!scheme) return;
  if (index_ == kPhClr) {
    if (!withPlaceholder || !placeholder) return;
    // The placeholder resolves without a placeholder of its own, so one that is itself kPhClr ends
    // in black instead of recursing. Its own modifiers run here, and this entry's run afterwards
    // in ResolveAt.
    if (auto* b = dynamic_cast<const BaseValue*>(placeholder)) b->ResolveAt(out, scheme, nullptr, false, depth + 1);
    else placeholder->Resolve(out, scheme);
    return;
  }
  scheme->GetColorAt(out, index_, depth + 1);
}

void SystemColor::Base(RGBA& out, AScheme*, AValue*, bool, int) const {
  FromColorRef(out, gfx::GetSysColor(index_));
}

// ---- schemes ----

void Scheme::GetValue(Value& out, std::int32_t index) {
  auto it = values_.find(index);
  out = it == values_.end() ? Value() : it->second;
}

void Scheme::GetColorAt(RGBA& out, std::int32_t index, int depth) {
  out = RGBA{0, 0, 0, 1};
  // From GetColor, an entry that names itself is looked up at depths 0 to 16 and stops at 17. The
  // modifiers met on the way then apply to the black as the calls return.
  if (depth > kMaxSchemeDepth) return;  // a cycle of entries: black
  auto it = values_.find(index);
  if (it == values_.end() || !it->second) return;
  if (auto* b = dynamic_cast<const BaseValue*>(it->second.get())) b->ResolveAt(out, this, nullptr, false, depth);
  else it->second->Resolve(out, this);
}

void Scheme::SetValue(std::int32_t index, const Value& value) { values_[index] = value; }

std::int32_t Mapping::Map(std::int32_t index) const {
  // An index without a pair stands for itself.
  auto it = map_.find(index);
  return it == map_.end() ? index : it->second;
}

void Mapping::GetValue(Value& out, std::int32_t index) {
  out.reset();
  if (target_) target_->GetValue(out, Map(index));
}

void Mapping::GetColorAt(RGBA& out, std::int32_t index, int depth) {
  out = RGBA{0, 0, 0, 1};
  // The depth passes on unchanged because mapping is not a look-up of its own. A Scheme target
  // resolves nested entries against itself, so their indices are not mapped again.
  if (target_ && depth <= kMaxSchemeDepth) target_->GetColorAt(out, Map(index), depth);
}

// ---- manager ----

Manager::Manager() {
  // NewSchemeEntry uses the cache without a null check, so it must exist from construction on.
  NewScheme(cache_);
  for (int i = 0; i <= 30; ++i)
    if (gfx::IsSysColorIndex(i))
      system_[i] = Value::adopt(vlo::FINAL_ref_count<SystemColor>::Create(i));
  RGBA black{0, 0, 0, 1};
  default_ = Value::adopt(vlo::FINAL_ref_count<RGBConstant>::Create(black));
}

vlo::smart_pointer<Manager> Manager::Create() {
  return vlo::smart_pointer<Manager>::adopt(vlo::FINAL_ref_count<Manager>::Create());
}

void Manager::NewMapping(vlo::smart_pointer<Mapping>& out, AScheme* target) {
  out = vlo::smart_pointer<Mapping>::adopt(vlo::FINAL_ref_count<Mapping>::Create(target));
}

void Manager::NewScheme(vlo::smart_pointer<Scheme>& out, std::uint8_t) {
  out = vlo::smart_pointer<Scheme>::adopt(vlo::FINAL_ref_count<Scheme>::Create());
}

void Manager::CreateMod(vlo::smart_pointer<AMod>& out, std::u16string_view name, float value) {
  std::string narrow;
  if (name.size() < 64) {
    for (char16_t c : name) {
      if (c == 0 || c > 0x7F) {
        // Clearing, rather than only stopping, keeps a valid beginning from matching: "tint"
        // followed by a non-ASCII character must not be found as "tint".
        narrow.clear();
        break;
      }
      narrow.push_back(static_cast<char>(c));
    }
  }
  CreateMod(out, std::string_view(narrow), value);
}

void Manager::CreateMod(vlo::smart_pointer<AMod>& out, std::string_view name, float value) {
  out = MakeMod(name, value);
}

void Manager::NewRGB(Value& out, const RGBA* c, const C_mod_list& mods) {
  if (mods.empty()) return NewRGB(out, c);
  out = Value::adopt(vlo::FINAL_ref_count<RGBConstant>::Create(*c, mods));
}

void Manager::NewRGB(Value& out, const RGBA* c) {
  out = Value::adopt(vlo::FINAL_ref_count<RGBConstant>::Create(*c));
}

void Manager::NewSchemeEntry(Value& out, std::int32_t index, const C_mod_list& mods) {
  if (mods.empty()) return NewSchemeEntry(out, index);
  // A value with modifiers is made new and kept out of the cache, where later callers asking for
  // the plain entry would receive it.
  out = Value::adopt(vlo::FINAL_ref_count<SchemeEntry>::Create(index, mods));
}

void Manager::NewSchemeEntry(Value& out, std::int32_t index) {
  // Calls with the same index share one object, so AddMod or SetMods on the result would show for
  // every holder.
  cache_->GetValue(out, index);
  if (out) return;
  out = Value::adopt(vlo::FINAL_ref_count<SchemeEntry>::Create(index));
  cache_->SetValue(index, out);
}

void Manager::NewSystemColor(Value& out, std::int32_t index, const C_mod_list& mods) {
  if (mods.empty()) return NewSystemColor(out, index);
  out = Value::adopt(vlo::FINAL_ref_count<SystemColor>::Create(index, mods));
}

void Manager::NewSystemColor(Value& out, std::int32_t index) {
  auto it = system_.find(index);
  // An index without a prepared value gives the shared opaque black.
  out = it == system_.end() ? default_ : it->second;
}

// ---- conversions ----

std::uint8_t UnitToByte(float v) {
  float x = static_cast<float>(static_cast<double>(v) * 255.0);
  // This test comes before rounding so that the result fits a byte: x stays below 255 and x + 0.5
  // below 255.5. For example, 0.5 gives 127.5 and then 128.
  if (!(x < 255.0f)) return 255;  // NaN too
  if (x <= 0.0f) return 0;
  return static_cast<std::uint8_t>(std::floor(x + 0.5f));
}

std::uint32_t ToColorRef(const RGBA& c) {
  // Red goes in the low byte: (1, 0.5, 0) gives 0x000080FF.
  return static_cast<std::uint32_t>(UnitToByte(c.r)) | (static_cast<std::uint32_t>(UnitToByte(c.g)) << 8) |
         (static_cast<std::uint32_t>(UnitToByte(c.b)) << 16);
}

void FromColorRef(RGBA& out, std::uint32_t c) {
  out.r = static_cast<float>((c & 0xFF) / 255.0);
  out.g = static_cast<float>(((c >> 8) & 0xFF) / 255.0);
  out.b = static_cast<float>(((c >> 16) & 0xFF) / 255.0);
  out.a = 1.0f;
}

namespace {
float Clamp1(float x) {
  // The negated comparison sends NaN to 1 as well.
  if (!(x < 1.0f)) return 1.0f;
  if (x <= 0.0f) return 0.0f;
  return x;
}
}  // namespace

void Clamp(RGBA& c) {
  c.r = Clamp1(c.r);
  c.g = Clamp1(c.g);
  c.b = Clamp1(c.b);
  c.a = Clamp1(c.a);
}

}  // namespace dgxio::color

namespace dgxio {

void SetColorProperty(const color::RGBA& c, AttrSet& set, std::int32_t id) {
  set.Set(id, static_cast<std::int32_t>(color::ToColorRef(c)));
}

}  // namespace dgxio
