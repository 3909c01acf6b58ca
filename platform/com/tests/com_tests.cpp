/*
 * Exercises the COM support layer through its public calls: interface lookup and counting,
 * creation by class id, the smart pointers, id text, strings and variants. Object lifetime is
 * checked through two counters, g_alive and Counted::alive, which constructors raise and
 * destructors lower. Each test that creates objects must bring its counter back to zero, because
 * later tests compare against absolute values.
 */
#include <gtest/gtest.h>

#include "platform/com/BStr.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Variant.h"
#include "platform/com/vlo.h"

namespace {

struct IFoo : IUnknown {
  VL_INTERFACE("{11111111-2222-3333-4444-555555555555}")
  virtual int Foo() = 0;
};
struct IBar : IUnknown {
  VL_INTERFACE("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}")
  virtual int Bar() = 0;
};
constexpr IID IID_Unknown_Other = com::MakeGuid("{01234567-89AB-CDEF-0123-456789ABCDEF}");

// Number of live FooBar objects, shared by the tests here; a leaked reference in one test would
// therefore upset the counts expected in the next.
int g_alive = 0;
// Implements two faces so that a query has to move between different base subobjects. IFoo comes
// first in the list, so it is the one that answers for IID_IUnknown.
class FooBar : public com::Object<IFoo, IBar> {
public:
  FooBar() { ++g_alive; }
  ~FooBar() override { --g_alive; }
  int Foo() override { return 1; }
  int Bar() override { return 2; }
};

// Follows the count by hand: MakeObject gives 1, the query for IBar 2, the explicit AddRef 3 and
// its Release 2. The two identity queries add and drop one each, so the last two releases report 1
// and 0, and the 0 destroys the object.
TEST(Unknown, QueryInterfaceAnswersKnownFacesAndCounts) {
  FooBar* obj = com::MakeObject<FooBar>();
  EXPECT_EQ(g_alive, 1);
  IBar* bar = nullptr;
  ASSERT_EQ(com::QueryInterface(obj->Identity(), &bar), S_OK);
  EXPECT_EQ(bar->Bar(), 2);
  EXPECT_EQ(obj->AddRef(), 3u);  // caller + QueryInterface + this one
  EXPECT_EQ(obj->Release(), 2u);

  // Starts as a non-null value so that the check below proves a failed query overwrites it with
  // null.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(obj->QueryInterface(IID_Unknown_Other, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(obj->QueryInterface(IID_Unknown_Other, nullptr), E_POINTER);

  // Identity: IUnknown from either face is the same pointer.
  IUnknown* u1 = nullptr;
  IUnknown* u2 = nullptr;
  static_cast<IFoo*>(obj)->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u1));
  bar->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u2));
  EXPECT_EQ(u1, u2);
  u1->Release();
  u2->Release();

  EXPECT_EQ(bar->Release(), 1u);
  EXPECT_EQ(static_cast<IFoo*>(obj)->Release(), 0u);
  EXPECT_EQ(g_alive, 0);
}

// Covers registration, creation through a holder, and both ways creation can fail: an unregistered
// class id, and a registered class that lacks the requested face.
TEST(ClassRegistry, CreatesByClassIdAndRefusesUnknown) {
  constexpr CLSID clsid = com::MakeGuid("{C0C0C0C0-0000-1111-2222-333333333333}");
  ASSERT_TRUE(com::RegisterClass<FooBar>(clsid, "FooBar"));
  EXPECT_FALSE(com::RegisterClass<FooBar>(clsid)) << "a second registration keeps the first";

  vlo::T_com_ptr_0<IBar> bar;
  ASSERT_EQ(bar.CreateInstance(clsid), S_OK);
  EXPECT_EQ(bar->Bar(), 2);
  EXPECT_EQ(g_alive, 1);
  // The holder has the only reference, so the object must die here; a surviving one would mean
  // that creation kept an extra count.
  bar.Release();
  EXPECT_EQ(g_alive, 0);

  IFoo* foo = reinterpret_cast<IFoo*>(1);
  EXPECT_EQ(CoCreateInstance(com::MakeGuid("{DEADBEEF-0000-0000-0000-000000000000}"), nullptr, CLSCTX_ALL,
                             IFoo::kIID, reinterpret_cast<void**>(&foo)),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(foo, nullptr);
  // Asking a registered class for a face it lacks fails and leaks nothing.
  EXPECT_EQ(com::CreateInstance(clsid, IID_Unknown_Other, reinterpret_cast<void**>(&foo)), E_NOINTERFACE);
  EXPECT_EQ(g_alive, 0);
  // Takes the registration out again so that it does not outlast this test.
  EXPECT_TRUE(com::UnregisterClassFactory(clsid));
}

// Shows that Attach takes a reference of its own: the count goes from 1 to 2, the creator's
// release leaves 1 and the object alive, and Destroy drops the last one.
TEST(TComPtr, AttachFromNullIsInvalidArgument) {
  vlo::T_com_ptr_0<IFoo> p;
  EXPECT_EQ(p.Attach(nullptr), E_INVALIDARG);
  EXPECT_FALSE(p);
  FooBar* obj = com::MakeObject<FooBar>();
  EXPECT_EQ(p.Attach(obj->Identity()), S_OK);
  EXPECT_EQ(p.iid(), IFoo::kIID);
  static_cast<IFoo*>(obj)->Release();
  EXPECT_EQ(g_alive, 1);
  p.Destroy();
  EXPECT_EQ(g_alive, 0);
}

TEST(Guid, TextRoundTripsAndBadTextIsRefused) {
  const char* text = "{8D33F740-CF58-11CE-A89D-00AA006CADC5}";
  auto g = com::ParseGuid(std::string_view(text));
  ASSERT_TRUE(g);
  EXPECT_EQ(com::FormatGuid(*g), text);
  EXPECT_EQ(*g, com::MakeGuid("{8D33F740-CF58-11CE-A89D-00AA006CADC5}"));
  auto lower = com::ParseGuid(std::u16string_view(u"{8d33f740-cf58-11ce-a89d-00aa006cadc5}"));
  ASSERT_TRUE(lower);
  EXPECT_EQ(*lower, *g);

  // Each text breaks one rule: empty, no braces, a digit short, no closing brace, a wrong
  // separator, a non-hex digit, and a trailing character.
  for (const char* bad : {"", "8D33F740-CF58-11CE-A89D-00AA006CADC5", "{8D33F740-CF58-11CE-A89D-00AA006CADC}",
                          "{8D33F740-CF58-11CE-A89D-00AA006CADC5", "{8D33F740CCF58-11CE-A89D-00AA006CADC5}",
                          "{8D33F74G-CF58-11CE-A89D-00AA006CADC5}", "{8D33F740-CF58-11CE-A89D-00AA006CADC5}x"}) {
    EXPECT_FALSE(com::ParseGuid(std::string_view(bad))) << bad;
  }
  EXPECT_NE(com::NewGuid(), com::NewGuid());
}

TEST(BStr, NullAndEmptyAgreeAndByteFormKeepsOddLength) {
  EXPECT_EQ(SysStringLen(SysAllocString(nullptr)), 0u);
  EXPECT_EQ(SysAllocString(nullptr), SysAllocString(u""));
  // Seven bytes make three whole UTF-16 units (7 / 2 = 3) with one byte over; the byte length must
  // still be 7 and the last byte, at index 6, must survive.
  BSTR rtf = SysAllocStringByteLen("{\\rtf1}", 7);
  EXPECT_EQ(SysStringByteLen(rtf), 7u);
  EXPECT_EQ(SysStringLen(rtf), 3u);
  auto bytes = rtf.Bytes();
  ASSERT_EQ(bytes.size(), 7u);
  EXPECT_EQ(static_cast<char>(bytes[6]), '}');
  EXPECT_EQ(SysStringByteLen(SysAllocString(u"ab")), 4u);
}

TEST(Variant, TypesAndInvariantText) {
  EXPECT_EQ(com::Variant().vt(), VT_EMPTY);
  EXPECT_EQ(com::Variant::I2(3).vt(), VT_I2);
  EXPECT_EQ(com::Variant::I4(-7).vt(), VT_I4);
  EXPECT_EQ(com::Variant::R8(1.5).vt(), VT_R8);
  EXPECT_EQ(com::Variant::Bool(true).vt(), VT_BOOL);
  EXPECT_EQ(com::Variant::Bstr(u"x").vt(), VT_BSTR);

  EXPECT_EQ(*com::Variant::R8(1234.5).ToString(), u"1234.5");
  EXPECT_EQ(*com::Variant::R8(0.1).ToString(), u"0.1");
  EXPECT_EQ(*com::Variant::I4(-42).ToString(), u"-42");

  FooBar* obj = com::MakeObject<FooBar>();
  {
    // The variant takes its own reference, making 2, and gives it back at the end of the block.
    // The creator's release after it must then be the one that destroys the object.
    com::Variant v = com::Variant::Unknown(obj->Identity());
    EXPECT_EQ(v.vt(), VT_UNKNOWN);
    com::Variant out;
    EXPECT_EQ(v.ChangeTypeToBstr(out), DISP_E_TYPEMISMATCH);
  }
  static_cast<IFoo*>(obj)->Release();
  EXPECT_EQ(g_alive, 0);
}

// Leaves AddRef and Release unimplemented, so it can only be created through a wrapper such as
// FINAL_ref_count, which supplies both.
struct Counted : vlo::I_ref_count {
  static inline int alive = 0;
  Counted() { ++alive; }
  ~Counted() override { --alive; }
};

TEST(Vlo, FinalRefCountAndSmartPointer) {
  auto* raw = vlo::FINAL_ref_count<Counted>::Create();
  EXPECT_EQ(Counted::alive, 1);
  {
    // Adopting keeps the count at 1, whereas the explicit constructor would add a reference that
    // nobody releases. The copy makes 2, which is why the AddRef below reports 3.
    auto owner = vlo::smart_pointer<Counted>::adopt(raw);
    vlo::smart_pointer<Counted> copy = owner;
    EXPECT_EQ(raw->AddRef(), 3u);
    EXPECT_EQ(raw->Release(), 2u);
    copy = nullptr;
  }
  EXPECT_EQ(Counted::alive, 0);
}

}  // namespace
