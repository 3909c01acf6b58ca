#pragma once
// The content kinds beside autoshapes and pictures: lines, connectors, text boxes, text art,
// placeholders and embedded objects. Here they carry the answers that set them apart from the base
// content (what they are, whether they rotate, which flags they give the drawing library); their
// editing behaviour (text editing, connector gluing, placeholder prompts, activation of embedded
// objects) is added with those kinds.
#include "objects/CPBaseObject.h"

class CPLineObject : public CPBaseObject {
public:
  bool IsLineOrTextKind() const override { return true; }
  void AddContextMenuItems(CPContextMenuInfo&, bool) override {}

protected:
  CPBaseObject* NewOfKind() const override { return new CPLineObject; }
};

class CPConnectorObject : public CPBaseObject {
public:
  bool IsLineOrTextKind() const override { return true; }
  CPBaseObject* Clone(CPSlideObject* newOwner) const override;

protected:
  CPBaseObject* NewOfKind() const override { return new CPConnectorObject; }
};

class CPTextObject : public CPBaseObject {
public:
  bool IsDrawnShape() const override { return false; }
  bool IsLineOrTextKind() const override { return true; }
  HRESULT GetContentFlags(std::int32_t* flags) override;
  HRESULT OnPropertiesChanged(std::int32_t, IAttributeSet*) override { return 0; }

protected:
  CPBaseObject* NewOfKind() const override { return new CPTextObject; }
};

class CPTextArtObject : public CPBaseObject {
public:
  bool IsLineOrTextKind() const override { return true; }

protected:
  CPBaseObject* NewOfKind() const override { return new CPTextArtObject; }
};

class CPPlaceholderObject : public CPBaseObject {
public:
  bool IsDrawnShape() const override { return false; }
  bool HasAdjustHandles() const override { return false; }
  void AddContextMenuItems(CPContextMenuInfo&, bool) override {}
  HRESULT GetContentFlags(std::int32_t* flags) override;
  HRESULT OnPropertiesChanged(std::int32_t flags, IAttributeSet*) override { return flags == 1 || flags == 2 ? 0 : 1; }

protected:
  CPBaseObject* NewOfKind() const override { return new CPPlaceholderObject; }
};

/// Placeholders of masters (types 1 to 10).
class CPMasterPHObject : public CPPlaceholderObject {
protected:
  CPBaseObject* NewOfKind() const override { return new CPMasterPHObject; }
};

/// Embedded objects: the content holds its container item (not counted here).
class CPOleObject : public CPBaseObject {
public:
  explicit CPOleObject(CPCntrItem* item = nullptr) : item_(item) {}
  bool IsDrawnShape() const override { return false; }
  bool CanRotate() const override { return false; }
  bool HasAdjustHandles() const override { return false; }
  CPCntrItem* GetOleItem() const override { return item_; }
  HRESULT GetContentFlags(std::int32_t* flags) override;

protected:
  CPBaseObject* NewOfKind() const override { return new CPOleObject(item_); }
  CPCntrItem* item_;
};

class CPChartObject : public CPOleObject {
public:
  using CPOleObject::CPOleObject;

protected:
  CPBaseObject* NewOfKind() const override { return new CPChartObject(item_); }
};

class CPLettrixObject : public CPOleObject {
public:
  using CPOleObject::CPOleObject;

protected:
  CPBaseObject* NewOfKind() const override { return new CPLettrixObject(item_); }
};
