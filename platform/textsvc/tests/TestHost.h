/*
 * Gives tests a text services instance they can drive without a window. The host answers callbacks
 * with constants or with its own fields, and keeps the notification codes and resize rectangles it
 * is sent. Engine joins one host to one instance and holds two interfaces of it; a test acts
 * through those, then looks at what the host recorded. The two stream functions put a StreamBuffer
 * behind the stream callbacks, so that RTF goes in and comes out as a plain string.
 */
#pragma once
// A host for the text services in tests: fixed answers, a default format, and a record of the
// notifications it receives.
#include <string>
#include <vector>

#include "platform/textsvc/TextServices.h"

namespace textsvc::test {

class TestHost : public ITextHost {
public:
  TestHost() {
    // The mask names the fields that count: size, colour and face. Heights are in twips, a
    // twentieth of a point, so 880 is 44 points.
    defaultFormat_.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE;
    defaultFormat_.yHeight = 880;
    SetFace(defaultFormat_, u"Arial");
  }
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == ITextHost::kIID) {
      *out = static_cast<ITextHost*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The count is a constant because the host lives as a member or a local of a test. Releasing it
  // frees nothing, so it must outlive the services that call it.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HDC TxGetDC() override { return nullptr; }
  int TxReleaseDC(HDC) override { return 1; }
  BOOL TxShowScrollBar(int, BOOL) override { return 1; }
  BOOL TxEnableScrollBar(int, int) override { return 0; }
  BOOL TxSetScrollRange(int, LONG, int, BOOL) override { return 1; }
  BOOL TxSetScrollPos(int, int, BOOL) override { return 1; }
  void TxInvalidateRect(const base::Rect*, BOOL) override {}
  void TxViewChange(BOOL) override {}
  BOOL TxCreateCaret(HBITMAP, int, int) override { return 0; }
  BOOL TxShowCaret(BOOL) override { return 0; }
  BOOL TxSetCaretPos(int, int) override { return 0; }
  BOOL TxSetTimer(UINT, UINT) override { return 0; }
  void TxKillTimer(UINT) override {}
  void TxScrollWindowEx(int, int, const base::Rect*, const base::Rect*, HRGN, base::Rect*, UINT) override {}
  void TxSetCapture(BOOL) override {}
  void TxSetFocus() override {}
  void TxSetCursor(HCURSOR, BOOL) override {}
  BOOL TxScreenToClient(base::Point*) override { return 0; }
  BOOL TxClientToScreen(base::Point*) override { return 0; }
  HRESULT TxActivate(LONG*) override { return S_OK; }
  HRESULT TxDeactivate(LONG) override { return S_OK; }
  HRESULT TxGetClientRect(base::Rect* r) override { *r = {0, 0, 400, 300}; return S_OK; }
  HRESULT TxGetViewInset(base::Rect* r) override { *r = {}; return S_OK; }
  // Hands out the address of a member, which is good only as long as the host lives.
  HRESULT TxGetCharFormat(const CHARFORMATW** cf) override { *cf = &defaultFormat_; return S_OK; }
  HRESULT TxGetParaFormat(const PARAFORMAT** pf) override { *pf = &defaultPara_; return S_OK; }
  COLORREF TxGetSysColor(int) override { return 0xFFFFFF; }
  HRESULT TxGetBackStyle(TXTBACKSTYLE* s) override { *s = TXTBACK_TRANSPARENT; return S_OK; }
  // Read at the time of the call, so a test can change the limit between two edits.
  HRESULT TxGetMaxLength(DWORD* n) override { *n = maxLength; return S_OK; }
  HRESULT TxGetScrollBars(DWORD* n) override { *n = 0; return S_OK; }
  HRESULT TxGetPasswordChar(char16_t* c) override { *c = u'*'; return S_OK; }
  HRESULT TxGetAcceleratorPos(LONG* p) override { *p = -1; return S_OK; }
  HRESULT TxGetExtent(base::Size* s) override { *s = {10000, 10000}; return S_OK; }
  HRESULT OnTxCharFormatChange(const CHARFORMATW*) override { return S_OK; }
  HRESULT OnTxParaFormatChange(const PARAFORMAT*) override { return S_OK; }
  // Answers just the bits asked about: a mask of 0x3 gives 0x443 & 0x3 = 0x3.
  HRESULT TxGetPropertyBits(DWORD mask, DWORD* bits) override { *bits = 0x443 & mask; return S_OK; }
  HRESULT TxNotify(DWORD code, void* data) override {
    notes.push_back(code);
    // Only this code has its data read as a REQRESIZE. The rectangle is copied, so it can be
    // looked at after the call.
    if (code == EN_REQUESTRESIZE) resizes.push_back(static_cast<REQRESIZE*>(data)->rc);
    return S_OK;
  }
  HIMC TxImmGetContext() override { return nullptr; }
  void TxImmReleaseContext(HIMC) override {}
  HRESULT TxGetSelectionBarWidth(LONG* w) override { *w = 0; return S_OK; }

  std::vector<DWORD> notes;
  std::vector<base::Rect> resizes;
  DWORD maxLength = 0;

private:
  CHARFORMATW defaultFormat_;
  PARAFORMAT defaultPara_;
};

/// Owns one text services instance on a TestHost.
struct Engine {
  // Each query takes a reference of its own, so the first pointer is given back here and the
  // destructor owes two releases.
  Engine() {
    IUnknown* unk = nullptr;
    CreateTextServices(nullptr, &host, &unk);
    com::QueryInterface(unk, &ts);
    com::QueryInterface(unk, &doc);
    unk->Release();
  }
  // This body runs before the members are destroyed, so the host is still there while the services
  // go.
  ~Engine() {
    doc->Release();
    ts->Release();
  }
  void Select(LONG a, LONG b) { ts->ExSetSel({a, b}); }
  // The result includes the final paragraph mark: an engine set to "ab" returns "ab\r".
  std::u16string Text() {
    BSTR b;
    ts->TxGetText(&b);
    return b.Text();
  }
  TestHost host;
  ITextServices* ts = nullptr;
  ITextDocument* doc = nullptr;
};

// Byte buffer behind an EDITSTREAM cookie.
struct StreamBuffer {
  std::string bytes;
  std::size_t pos = 0;
  LONG chunk = 1 << 30;  // most bytes moved per call
  static DWORD In(std::uintptr_t cookie, BYTE* buf, LONG cb, LONG* done) {
    auto* self = reinterpret_cast<StreamBuffer*>(cookie);
    // Takes the least of the room offered, the chunk and the bytes left. Ten bytes with a chunk of
    // 4 go as 4, 4, 2 and then 0, and the zero count ends the stream.
    std::size_t n = std::min<std::size_t>({static_cast<std::size_t>(cb), static_cast<std::size_t>(self->chunk),
                                           self->bytes.size() - self->pos});
    std::copy_n(self->bytes.data() + self->pos, n, reinterpret_cast<char*>(buf));
    self->pos += n;
    *done = static_cast<LONG>(n);
    return 0;
  }
  static DWORD Out(std::uintptr_t cookie, BYTE* buf, LONG cb, LONG* done) {
    auto* self = reinterpret_cast<StreamBuffer*>(cookie);
    // May take less than was offered and says so through done: 10 bytes offered with a chunk of 4
    // append 4.
    LONG n = std::min(cb, self->chunk);
    self->bytes.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
    *done = n;
    return 0;
  }
};

inline std::string StreamOutRtf(ITextServices* ts, WPARAM flags = SF_RTF) {
  StreamBuffer b;
  // The cookie is the address of a local, so it is good only until this function returns.
  EDITSTREAM es{reinterpret_cast<std::uintptr_t>(&b), 0, &StreamBuffer::Out};
  ts->StreamOut(flags, es);
  return b.bytes;
}

inline void StreamInRtf(ITextServices* ts, const std::string& rtf, WPARAM flags = SF_RTF) {
  StreamBuffer b;
  b.bytes = rtf;
  EDITSTREAM es{reinterpret_cast<std::uintptr_t>(&b), 0, &StreamBuffer::In};
  ts->StreamIn(flags, es);
}

}  // namespace textsvc::test
