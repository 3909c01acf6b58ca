/*
 * Supplies defaults that slides and slide objects override, and links each object to the show
 * engine. The engine calls the handle from GetSlideShowObject, which passes the call on to the
 * owner's IPSSObject face, so an override in a derived class is what finally runs. The show window
 * is kept in that same handle: SetShowState stores it, ClearShowState empties it and ShowHost
 * reads it.
 */
#pragma once
// The common base of slides and slide objects: counted command target, transition settings and the
// drawing face the slide show uses.
#include <cstdint>
#include <string>

#include "document/CPAnimationSettings.h"
#include "platform/framework/CmdTarget.h"

class CPSlideShowWnd;
struct IPPaintContext;

/// The show's drawing face of an object.
struct IPSSObject {
  virtual std::int32_t GetHeight() = 0;
  virtual std::int32_t GetWidth() = 0;
  virtual void Draw(IPPaintContext* context, std::int32_t x, std::int32_t y, std::int32_t value) = 0;
  virtual void Paint(IPPaintContext* context, std::int32_t x, std::int32_t y, std::int32_t value) = 0;

protected:
  // Protected and not virtual, so an object cannot be deleted through this face.
  ~IPSSObject() = default;
};

/// The show engine's object base: the four face operations, then its destructor.
class CPSSObject {
public:
  virtual std::int32_t GetHeight() = 0;
  virtual std::int32_t GetWidth() = 0;
  virtual void Draw(IPPaintContext* context, std::int32_t x, std::int32_t y, std::int32_t value) = 0;
  virtual void Paint(IPPaintContext* context, std::int32_t x, std::int32_t y, std::int32_t value) = 0;
  virtual ~CPSSObject() = default;
};

class CPObject : public framework::CCmdTarget, public IPSSObject {
public:
  // The handle only stores the pointer here; nothing may be called through it before the derived
  // object is constructed.
  CPObject() : show_(this) {}
  ~CPObject() override = default;

  virtual void GetDisplayName(std::u16string& out) const { (void)out; }
  // The three setup steps fail by default, so a class that can be initialized or imported must
  // override them.
  virtual bool Init() { return false; }
  virtual bool InitForImport() { return false; }
  virtual bool EndImport() { return false; }
  virtual void Select(std::uint32_t flags) { (void)flags; }
  virtual void Deactivate() {}
  virtual void Remove(std::uint32_t flag) { (void)flag; }
  virtual void OnSelect(std::uint32_t flags) { (void)flags; }
  virtual void OnDeselect() {}
  // The handle is a member of this object: callers must not delete it or keep it longer than the
  // object.
  virtual CPSSObject* GetSlideShowObject() { return &show_; }
  virtual void SetAnimationSettings(const CPAnimationSettings& s) { settings_ = s; }
  // Changes made through this reference bypass SetAnimationSettings and whatever an override adds
  // there, such as the slide's undo record.
  virtual CPAnimationSettings& GetAnimationSettings() { return settings_; }
  virtual void SetShowState(CPSlideShowWnd* window) { show_.host = window; }
  // Clears the host whichever window is passed.
  virtual void ClearShowState(CPSlideShowWnd*) { show_.host = nullptr; }

  std::int32_t GetHeight() override { return 0; }
  std::int32_t GetWidth() override { return 0; }
  void Draw(IPPaintContext*, std::int32_t, std::int32_t, std::int32_t) override {}
  void Paint(IPPaintContext*, std::int32_t, std::int32_t, std::int32_t) override {}

  CPSlideShowWnd* ShowHost() const { return show_.host; }

private:
  /// Forwards the show engine's calls to the owner's face.
  class XSlideShowObject final : public CPSSObject {
  public:
    explicit XSlideShowObject(IPSSObject* owner) : owner_(owner) {}
    std::int32_t GetHeight() override { return owner_->GetHeight(); }
    std::int32_t GetWidth() override { return owner_->GetWidth(); }
    void Draw(IPPaintContext* c, std::int32_t x, std::int32_t y, std::int32_t v) override { owner_->Draw(c, x, y, v); }
    void Paint(IPPaintContext* c, std::int32_t x, std::int32_t y, std::int32_t v) override { owner_->Paint(c, x, y, v); }
    CPSlideShowWnd* host = nullptr;

  private:
    IPSSObject* owner_;
  };

  CPAnimationSettings settings_;
  XSlideShowObject show_;
};
