/*
 * Gives a test owned interface pointers, drawings ready to use in one call, and a view of the
 * callbacks a drawing makes. Make registers the classes before it creates anything and returns the
 * result in a Ref; Shape adds bounds to that, and Hit takes the raw pointer a Ref holds.
 * RecordingSink stands apart from this ownership: the test owns it and reads its calls afterwards,
 * so it must outlive whatever still holds a pointer to it.
 */
#pragma once
// Helpers of the drawing library's tests: drawings made by class id, and a sink that records calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/ClassRegistry.h"
#include "platform/drawing/DrawingInterfaces.h"

namespace drawtest {

// Owns one reference: the constructor takes over the caller's without AddRef, and the destructor
// gives it up. Copying is deleted because two owners would release the same reference.
template <typename I>
struct Ref {
  I* p = nullptr;
  Ref() = default;
  explicit Ref(I* raw) : p(raw) {}
  Ref(const Ref&) = delete;
  Ref(Ref&& o) noexcept : p(o.p) { o.p = nullptr; }
  ~Ref() { if (p) p->Release(); }
  // Swapping leaves the old pointer in the source, which releases it when it is destroyed.
  Ref& operator=(Ref&& o) noexcept {
    std::swap(p, o.p);
    return *this;
  }
  I* operator->() const { return p; }
  // Does not release a pointer already held, so pass it only from an empty Ref.
  I** out() { return &p; }
  template <typename J>
  Ref<J> As() const {
    Ref<J> r;
    if (p) p->QueryInterface(J::kIID, reinterpret_cast<void**>(r.out()));
    return r;
  }
};

inline Ref<IDrawing> Make(const CLSID& clsid, std::int32_t type = 0) {
  drawing::RegisterClasses();
  Ref<IDrawing> d;
  EXPECT_EQ(com::CreateInstance(clsid, d.out()), S_OK);
  // Type 0 leaves the drawing with the type it was created with.
  if (d.p && type) d->SetShapeType(type);
  return d;
}

inline Ref<IDrawing> Shape(std::int32_t type, float l, float t, float r, float b) {
  auto d = Make(drawing::CLSID_ShapeDrawing, type);
  d->SetBounds(l, t, r, b);
  return d;
}

inline std::int32_t Hit(IDrawing* d, float x, float y, float tolerance) {
  std::int32_t part = -1;
  EXPECT_EQ(d->HitTest(x, y, tolerance, &part), S_OK);
  return part;
}

/// Records every call as a short text; answers colours as 0x00AABBCC + property id.
class RecordingSink final : public IClientObjectSink {
public:
  std::vector<std::string> calls;
  std::int32_t contentFlags = 10;
  std::int32_t contentPart = 0;

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IClientObjectSink::kIID) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The count is constant because the sink's lifetime belongs to the test; Release never deletes
  // it.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT ContentNotify0(std::int32_t) override { return E_NOTIMPL; }
  HRESULT ContentNotify1(std::int32_t) override { return E_NOTIMPL; }
  HRESULT ContentNotify2() override { return E_NOTIMPL; }
  HRESULT GetContentFlags(std::int32_t* flags) override {
    *flags = contentFlags;
    return S_OK;
  }
  HRESULT ContentNotify4(std::int32_t) override { return E_NOTIMPL; }
  HRESULT ContentNotify5() override { return E_NOTIMPL; }
  HRESULT OnBoundsChanged() override {
    calls.push_back("bounds");
    return S_OK;
  }
  HRESULT OnAttributeEvent(std::int32_t flags, IAttributeSet*) override {
    calls.push_back("attributes " + std::to_string(flags));
    return S_OK;
  }
  HRESULT HitTestContent(float, float, float, std::int32_t* part) override {
    calls.push_back("content hit");
    *part = contentPart;
    return S_OK;
  }
  // The sum tells which property was asked for: id 385 (0x181) gives 0x00AABD4D. A null out is
  // refused before the call is recorded.
  HRESULT ResolveColor(std::int32_t mode, std::int32_t id, std::uint32_t, std::uint32_t* out) override {
    if (!out) return E_INVALIDARG;
    calls.push_back("colour " + std::to_string(mode) + " " + std::to_string(id));
    *out = 0x00AABBCCu + static_cast<std::uint32_t>(id);
    return S_OK;
  }
  HRESULT Paint(std::int32_t phase, IDrawingsDrawContext*, std::int32_t) override {
    calls.push_back("paint " + std::to_string(phase));
    return S_OK;
  }
};

}  // namespace drawtest
