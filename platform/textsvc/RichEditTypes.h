#pragma once
// The records and constants that travel between the text services and their callers: character and
// paragraph formats, ranges, find and stream records, messages, notifications and their masks. Plain
// structs of our own; the values are the ones the callers have always used.
#include <cstddef>
#include <cstdint>

#include "platform/base/Geometry.h"
#include "platform/com/HResult.h"

using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using LONG = std::int32_t;
using WORD = std::uint16_t;
using SHORT = std::int16_t;
using BYTE = std::uint8_t;
using LCID = std::uint32_t;
using COLORREF = std::uint32_t;  // 0x00BBGGRR
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

constexpr int LF_FACESIZE = 32;
constexpr int MAX_TAB_STOPS = 32;

/// Character format, short form (92 bytes).
struct CHARFORMATW {
  UINT cbSize = sizeof(CHARFORMATW);
  DWORD dwMask = 0;
  DWORD dwEffects = 0;
  LONG yHeight = 0;  // twips
  LONG yOffset = 0;  // twips, positive raises
  COLORREF crTextColor = 0;
  BYTE bCharSet = 0;
  BYTE bPitchAndFamily = 0;
  char16_t szFaceName[LF_FACESIZE] = {};
};

/// Character format, long form (116 bytes).
struct CHARFORMAT2W : CHARFORMATW {
  CHARFORMAT2W() { cbSize = sizeof(CHARFORMAT2W); }
  WORD wWeight = 0;
  SHORT sSpacing = 0;
  COLORREF crBackColor = 0;
  LCID lcid = 0;
  DWORD dwCookie = 0;
  SHORT sStyle = 0;
  WORD wKerning = 0;
  BYTE bUnderlineType = 0;
  BYTE bAnimation = 0;
  BYTE bRevAuthor = 0;
  BYTE bUnderlineColor = 0;
};

/// Paragraph format, short form (156 bytes).
struct PARAFORMAT {
  UINT cbSize = sizeof(PARAFORMAT);
  DWORD dwMask = 0;
  WORD wNumbering = 0;
  WORD wEffects = 0;
  LONG dxStartIndent = 0;  // first line, twips
  LONG dxRightIndent = 0;
  LONG dxOffset = 0;       // further lines relative to the first
  WORD wAlignment = 0;
  SHORT cTabCount = 0;
  LONG rgxTabs[MAX_TAB_STOPS] = {};  // twips in the low 24 bits, alignment code in bits 24-27
};

/// Paragraph format, long form (188 bytes).
struct PARAFORMAT2 : PARAFORMAT {
  PARAFORMAT2() { cbSize = sizeof(PARAFORMAT2); }
  // Space before and after: zero or positive in twips; negative, minus the space in hundredths of a
  // line (of the paragraph's first line before it, of its last line after it).
  LONG dySpaceBefore = 0;
  LONG dySpaceAfter = 0;
  LONG dyLineSpacing = 0;
  SHORT sStyle = 0;
  BYTE bLineSpacingRule = 0;
  BYTE bOutlineLevel = 0;
  WORD wShadingWeight = 0;
  WORD wShadingStyle = 0;
  WORD wNumberingStart = 0;
  WORD wNumberingStyle = 0;
  WORD wNumberingTab = 0;
  WORD wBorderSpace = 0;
  WORD wBorderWidth = 0;
  WORD wBorders = 0;
};

static_assert(sizeof(CHARFORMATW) == 92);
static_assert(sizeof(CHARFORMAT2W) == 116);
static_assert(sizeof(PARAFORMAT) == 156);
static_assert(sizeof(PARAFORMAT2) == 188);

struct CHARRANGE {
  LONG cpMin = 0;
  LONG cpMax = 0;
  friend bool operator==(const CHARRANGE&, const CHARRANGE&) = default;
};

struct FINDTEXTW {
  CHARRANGE chrg;
  const char16_t* lpstrText = nullptr;
};

struct TEXTRANGEW {
  CHARRANGE chrg;
  char16_t* lpstrText = nullptr;  // room for chrg length + 1 units
};

struct NMHDR {
  std::uintptr_t hwndFrom = 0;
  std::uintptr_t idFrom = 0;
  UINT code = 0;
};

struct REQRESIZE {
  NMHDR nmhdr;
  base::Rect rc;
};

/// EN_SELCHANGE: the new selection and what it holds.
struct SELCHANGE {
  NMHDR nmhdr;
  CHARRANGE chrg;
  WORD seltyp = 0;  // SEL_EMPTY, or SEL_TEXT with SEL_MULTICHAR when more than one character
};
constexpr WORD SEL_EMPTY = 0x0000;
constexpr WORD SEL_TEXT = 0x0001;
constexpr WORD SEL_MULTICHAR = 0x0004;

/// Stream callback: moves up to cb bytes between the buffer and the caller's store, reports the count
/// in *pcb and answers 0 to go on (anything else stops the stream).
using EDITSTREAMCALLBACK = DWORD (*)(std::uintptr_t dwCookie, BYTE* pbBuff, LONG cb, LONG* pcb);

struct EDITSTREAM {
  std::uintptr_t dwCookie = 0;
  DWORD dwError = 0;
  EDITSTREAMCALLBACK pfnCallback = nullptr;
};

// Character format masks and effects.
constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_STRIKEOUT = 0x00000008;
constexpr DWORD CFM_PROTECTED = 0x00000010;
constexpr DWORD CFM_ALLCAPS = 0x00000080;
constexpr DWORD CFM_HIDDEN = 0x00000100;
constexpr DWORD CFM_SHADOW = 0x00000400;
constexpr DWORD CFM_EMBOSS = 0x00000800;
constexpr DWORD CFM_SUBSCRIPT = 0x00030000;
constexpr DWORD CFM_SUPERSCRIPT = CFM_SUBSCRIPT;
constexpr DWORD CFM_WEIGHT = 0x00400000;
constexpr DWORD CFM_LCID = 0x02000000;
constexpr DWORD CFM_CHARSET = 0x08000000;
constexpr DWORD CFM_OFFSET = 0x10000000;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFM_SIZE = 0x80000000;
/// The fields the short record carries.
constexpr DWORD CFM_ALL = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_OFFSET |
                          CFM_FACE | CFM_COLOR | CFM_SIZE | CFM_CHARSET;
/// The fields the long record carries as well.
constexpr DWORD CFM_ALL2 = CFM_ALL | CFM_SHADOW | CFM_EMBOSS | CFM_ALLCAPS | CFM_HIDDEN | CFM_SUBSCRIPT | CFM_WEIGHT | CFM_LCID;

constexpr DWORD CFE_BOLD = 0x00000001;
constexpr DWORD CFE_ITALIC = 0x00000002;
constexpr DWORD CFE_UNDERLINE = 0x00000004;
constexpr DWORD CFE_STRIKEOUT = 0x00000008;
constexpr DWORD CFE_PROTECTED = 0x00000010;
constexpr DWORD CFE_ALLCAPS = 0x00000080;  // shown in capitals, kept as typed
constexpr DWORD CFE_HIDDEN = 0x00000100;  // kept, never shown
constexpr DWORD CFE_SHADOW = 0x00000400;
constexpr DWORD CFE_EMBOSS = 0x00000800;
constexpr DWORD CFE_SUBSCRIPT = 0x00010000;
constexpr DWORD CFE_SUPERSCRIPT = 0x00020000;

constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;

constexpr WORD FW_NORMAL = 400;
constexpr WORD FW_BOLD = 700;

// Paragraph format masks and values.
constexpr DWORD PFM_STARTINDENT = 0x00000001;
constexpr DWORD PFM_RIGHTINDENT = 0x00000002;
constexpr DWORD PFM_OFFSET = 0x00000004;
constexpr DWORD PFM_ALIGNMENT = 0x00000008;
constexpr DWORD PFM_TABSTOPS = 0x00000010;
constexpr DWORD PFM_NUMBERING = 0x00000020;
constexpr DWORD PFM_SPACEBEFORE = 0x00000040;
constexpr DWORD PFM_SPACEAFTER = 0x00000080;
constexpr DWORD PFM_LINESPACING = 0x00000100;
constexpr DWORD PFM_NUMBERINGSTYLE = 0x00002000;
constexpr DWORD PFM_NUMBERINGTAB = 0x00004000;
constexpr DWORD PFM_NUMBERINGSTART = 0x00008000;
constexpr DWORD PFM_OFFSETINDENT = 0x80000000;
constexpr DWORD PFM_ALL = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_TABSTOPS |
                          PFM_NUMBERING | PFM_OFFSETINDENT;
constexpr DWORD PFM_ALL2 = PFM_ALL | PFM_SPACEBEFORE | PFM_SPACEAFTER | PFM_LINESPACING | PFM_NUMBERINGTAB |
                           PFM_NUMBERINGSTART | PFM_NUMBERINGSTYLE;

constexpr WORD PFN_BULLET = 1;
constexpr WORD PFN_ARABIC = 2;    // 1, 2, 3
constexpr WORD PFN_LCLETTER = 3;  // a, b, c
constexpr WORD PFN_UCLETTER = 4;  // A, B, C
constexpr WORD PFN_LCROMAN = 5;   // i, ii, iii
constexpr WORD PFN_UCROMAN = 6;   // I, II, III
// What surrounds a number (wNumberingStyle).
constexpr WORD PFNS_PAREN = 0x000;   // 1)
constexpr WORD PFNS_PARENS = 0x100;  // (1)
constexpr WORD PFNS_PERIOD = 0x200;  // 1.
constexpr WORD PFNS_PLAIN = 0x300;   // 1
constexpr WORD PFA_LEFT = 1;
constexpr WORD PFA_RIGHT = 2;
constexpr WORD PFA_CENTER = 3;
constexpr WORD PFA_JUSTIFY = 4;

// Selection and stream flags.
constexpr WPARAM SCF_DEFAULT = 0x0;
constexpr WPARAM SCF_SELECTION = 0x1;
constexpr WPARAM SCF_WORD = 0x2;
constexpr WPARAM SCF_ALL = 0x4;
constexpr WPARAM SF_TEXT = 0x1;
constexpr WPARAM SF_RTF = 0x2;
constexpr WPARAM SF_UNICODE = 0x10;
constexpr WPARAM SFF_SELECTION = 0x8000;

// Find and word-break codes.
constexpr WPARAM FR_DOWN = 0x1;
constexpr WPARAM FR_WHOLEWORD = 0x2;
constexpr WPARAM FR_MATCHCASE = 0x4;
constexpr WPARAM WB_LEFT = 0;
constexpr WPARAM WB_RIGHT = 1;
constexpr WPARAM WB_MOVEWORDLEFT = 4;
constexpr WPARAM WB_MOVEWORDRIGHT = 5;

// Event masks and notifications.
constexpr DWORD ENM_CHANGE = 0x00000001;
constexpr DWORD ENM_SELCHANGE = 0x00080000;
constexpr DWORD ENM_REQUESTRESIZE = 0x00040000;
constexpr DWORD ENM_PROTECTED = 0x00200000;
constexpr DWORD EN_CHANGE = 0x0300;
constexpr DWORD EN_REQUESTRESIZE = 0x0701;
constexpr DWORD EN_SELCHANGE = 0x0702;

// Typography options.
constexpr DWORD TO_ADVANCEDTYPOGRAPHY = 0x1;

// Clipboard formats with fixed numbers.
constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;

// Messages.
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_PASTE = 0x0302;
// Window messages of the editor window that the engine takes (keys, characters, the mouse, focus,
// the caret's timer and input-method composition).
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_IME_STARTCOMPOSITION = 0x010D;
constexpr UINT WM_IME_ENDCOMPOSITION = 0x010E;
constexpr UINT WM_IME_COMPOSITION = 0x010F;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
// Mouse-message key bits (wParam).
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
// Virtual keys the engine knows.
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_DELETE = 0x2E;
/// The packed point of a mouse message (client coordinates, signed 16 bits each).
constexpr LPARAM MakePointParam(int x, int y) {
  return static_cast<LPARAM>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(x))) |
                             (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16));
}
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_POSFROMCHAR = 0x00D6;  // wParam: base::Point* out, lParam: position
constexpr UINT EM_CHARFROMPOS = 0x00D7;  // lParam: const base::Point*
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_CANPASTE = 0x0432;
constexpr UINT EM_EXGETSEL = 0x0434;
constexpr UINT EM_EXSETSEL = 0x0437;
constexpr UINT EM_FINDTEXT = 0x0438;
constexpr UINT EM_GETCHARFORMAT = 0x043A;
constexpr UINT EM_GETEVENTMASK = 0x043B;
constexpr UINT EM_GETPARAFORMAT = 0x043D;
constexpr UINT EM_HIDESELECTION = 0x043F;
constexpr UINT EM_REQUESTRESIZE = 0x0441;
constexpr UINT EM_SETCHARFORMAT = 0x0444;
constexpr UINT EM_SETEVENTMASK = 0x0445;
constexpr UINT EM_SETPARAFORMAT = 0x0447;
constexpr UINT EM_STREAMIN = 0x0449;
constexpr UINT EM_STREAMOUT = 0x044A;
constexpr UINT EM_GETTEXTRANGE = 0x044B;
constexpr UINT EM_FINDWORDBREAK = 0x044C;
constexpr UINT EM_REDO = 0x0454;
constexpr UINT EM_CANREDO = 0x0455;
constexpr UINT EM_SETUNDOLIMIT = 0x0452;
constexpr UINT EM_FINDTEXTW = 0x047B;
constexpr UINT EM_SETTYPOGRAPHYOPTIONS = 0x04CA;
constexpr UINT EM_GETTYPOGRAPHYOPTIONS = 0x04CB;

// Text object model values.
constexpr LONG tomTrue = -1;
constexpr LONG tomFalse = 0;
constexpr LONG tomCharacter = 1;
constexpr LONG tomWord = 2;
constexpr LONG tomParagraph = 4;
constexpr LONG tomCharFormat = 13;
constexpr LONG tomParaFormat = 14;
