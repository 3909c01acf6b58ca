/*
 * Walks a shape-type record and fills an XML element from it, resolving qualified names to slots
 * in the binding's type tables. BuildVmlShapetype creates the element, sets its own attributes,
 * then goes through the children and their items; each attribute passes through Set, which picks
 * the setter by the kind declared for the slot. A name or value that finds no match ends in
 * Refuse, whose exception unwinds the build and frees the partly filled tree through its
 * unique_ptr.
 */
#include "vmlshapes/VmlShapetypeBuilder.h"

#include <string>
#include <string_view>

#include "platform/base/Utf.h"

namespace dgxio {
namespace {

using drawing::vml::Attribute;

// Being noreturn lets Split and the slot look-ups end in this call without returning a value.
[[noreturn]] void Refuse(std::string_view what, std::string_view name) {
  throw sbind::exception("shape type: " + std::string(what) + " \"" + std::string(name) + "\"");
}

// local points into the text given to Split, so a QName is usable only while that text lives.
struct QName {
  std::uint16_t ns;
  std::string_view local;
};

// "o:connecttype" -> (office namespace, "connecttype"); the prefixes are the binding's own.
QName Split(std::string_view qualified) {
  auto colon = qualified.find(':');
  if (colon == std::string_view::npos) return {sbind::ns::none, qualified};
  std::string_view prefix = qualified.substr(0, colon);
  // Starts past none, since an unprefixed name has already returned.
  for (std::uint16_t id = sbind::ns::none + 1; id < sbind::ns::count; ++id)
    if (prefix == sbind::Namespace(id).prefix) return {id, qualified.substr(colon + 1)};
  Refuse("unknown prefix in", qualified);
}

int AttributeSlot(const sbind::TypeInfo& type, std::string_view qualified) {
  QName q = Split(qualified);
  for (int i = 0; i < type.attr_count; ++i)
    if (type.attrs[i].ns == q.ns && q.local == type.attrs[i].local) return i;
  Refuse("unknown attribute", qualified);
}

int ChildSlot(const sbind::TypeInfo& type, std::string_view qualified) {
  QName q = Split(qualified);
  for (int i = 0; i < type.child_count; ++i)
    if (type.children[i].ns == q.ns && q.local == type.children[i].local) return i;
  Refuse("unknown child", qualified);
}

// Sets one attribute, converting the record's text to the value form of the attribute's type.
void Set(sbind::Element& e, const Attribute& a) {
  if (!e.type()) Refuse("attribute on an untyped element:", a.name);
  const int slot = AttributeSlot(*e.type(), a.name);
  const sbind::AttrInfo& info = e.type()->attrs[slot];
  switch (info.kind) {
    case sbind::ValueKind::Text:
      e.attr_set_text(slot, base::Utf8ToUtf16(a.value));
      return;
    case sbind::ValueKind::Double:
      // Text that does not parse leaves the switch and is refused below, like the failed matches
      // of the other kinds.
      if (auto v = sbind::utils::ParseDouble(a.value)) return e.attr_set_double(slot, *v);
      break;
    case sbind::ValueKind::Bool:
    case sbind::ValueKind::VmlBool:
      // The comparison is exact, so "True" or "1" is refused.
      if (a.value == "t" || a.value == "true") return e.attr_set_bool(slot, true);
      if (a.value == "f" || a.value == "false") return e.attr_set_bool(slot, false);
      break;
    case sbind::ValueKind::Enum:
      // Stored values start at 1: the word at index 2 is set as 3. An attribute without a word
      // list is refused.
      for (std::uint16_t i = 0; info.enums && i < info.enums->count; ++i)
        if (a.value == info.enums->words[i]) return e.attr_set_enum(slot, i + 1);
      break;
    default:
      break;
  }
  Refuse("value not allowed for", a.name);
}

void SetAll(sbind::Element& e, std::span<const Attribute> attributes) {
  for (const Attribute& a : attributes) Set(e, a);
}

}  // namespace

std::unique_ptr<msox::vml::C_CT_Shapetype> BuildVmlShapetype(const sbind::impl::IOSCOPE& scope,
                                                            const drawing::vml::ShapeTypeRecord& record) {
  std::unique_ptr<sbind::Element> made = scope.CreateElement(kShapetypeElementCode);
  if (!sbind::cast<msox::vml::C_CT_Shapetype>(made.get())) Refuse("no element for", "v:shapetype");
  // made keeps ownership until the cast has succeeded, so a refusal above still frees the element.
  std::unique_ptr<msox::vml::C_CT_Shapetype> result(static_cast<msox::vml::C_CT_Shapetype*>(made.release()));

  SetAll(*result, record.attributes);
  for (const drawing::vml::Child& c : record.children) {
    const int slot = ChildSlot(*result->type(), c.name);
    // The shape elements form one unbounded choice and keep their order of creation; a child outside
    // it (o:complex) is single.
    sbind::Element& child = result->type()->children[slot].repeated ? result->child_append(slot) : result->child_ensure(slot);
    SetAll(child, c.attributes);
    // Leaves before itemName is looked up, so a child without items needs no valid item name.
    if (c.items.empty()) continue;
    if (!child.type()) Refuse("items under an untyped child", c.name);
    const int itemSlot = ChildSlot(*child.type(), c.itemName);
    for (const drawing::vml::Item& item : c.items) SetAll(child.child_append(itemSlot), item.attributes);
  }
  return result;
}

std::unique_ptr<msox::vml::C_CT_Shapetype> CreateVmlShapetype(const sbind::impl::IOSCOPE& scope, int number) {
  const drawing::vml::ShapeTypeRecord* record = drawing::vml::FindShapeTypeRecord(number);
  if (!record) return nullptr;
  return BuildVmlShapetype(scope, *record);
}

}  // namespace dgxio
