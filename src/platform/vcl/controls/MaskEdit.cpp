#include "platform/vcl/controls/MaskEdit.h"

#include <algorithm>

namespace tabrix {

namespace {

// The message of the class library's masked edit on a Russian desktop.
constexpr char16_t kMaskEditError[] = u"Неверное значение. Нажмите Esc, чтобы отменить изменения";

}  // namespace

TCustomMaskEdit::TCustomMaskEdit(TComponent* owner) : TCustomEdit(owner) {}

void TCustomMaskEdit::SetEditMask(const UnicodeString& mask) {
  // The characters typed so far carry over, place by place.
  const UnicodeString old = EditText();
  std::u16string typed;
  for (std::size_t i = 0; i < old.size(); ++i)
    if (!IsMasked() || (i < FSlots.size() && FSlots[i].Input)) typed += old[i] == FBlank ? u' ' : old[i];
  const bool wasMasked = IsMasked();
  FEditMask = mask;
  FSlots = MaskSlots(mask);
  FBlank = MaskGetMaskBlank(mask);
  FSave = MaskGetMaskSave(mask);
  SetMaxLength(Places());
  if (!wasMasked || !IsMasked()) {
    SetText(typed);
    return;
  }
  UnicodeString shown;
  std::size_t next = 0;
  for (const TMaskSlot& slot : FSlots) {
    if (!slot.Input) {
      shown += slot.Literal;
      continue;
    }
    const char16_t c = next < typed.size() ? typed[next++] : u' ';
    shown += c == u' ' ? FBlank : c;
  }
  SetEditText(shown);
}

UnicodeString TCustomMaskEdit::Text() const {
  const UnicodeString& shown = EditText();
  if (!IsMasked()) return shown;
  UnicodeString value;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const bool input = i < FSlots.size() && FSlots[i].Input;
    if (!input && !FSave) continue;
    value += input && shown[i] == FBlank ? u' ' : shown[i];
  }
  return value;
}

void TCustomMaskEdit::SetText(const UnicodeString& value) {
  if (!IsMasked()) {
    TControl::SetText(value);
    return;
  }
  UnicodeString shown = FormatMaskText(FEditMask, value);
  for (std::size_t i = 0; i < shown.size() && i < FSlots.size(); ++i)
    if (FSlots[i].Input && shown[i] == u' ') shown[i] = FBlank;
  TControl::SetText(shown);
}

// Characters fill the input places in order; a character equal to the
// literal that stands next is that literal. Places left over are blank, and
// characters left over are dropped.
UnicodeString TCustomMaskEdit::LayOut(const UnicodeString& text) const {
  UnicodeString shown;
  std::size_t next = 0;
  for (const TMaskSlot& slot : FSlots) {
    if (!slot.Input) {
      shown += slot.Literal;
      if (next < text.size() && text[next] == slot.Literal) ++next;
      continue;
    }
    const char16_t c = next < text.size() ? text[next++] : FBlank;
    shown += c == u' ' ? FBlank : c;
  }
  return shown;
}

bool TCustomMaskEdit::Validate(const UnicodeString& editText, int& pos) const {
  for (std::size_t i = 0; i < FSlots.size(); ++i) {
    if (!FSlots[i].Input || FSlots[i].Optional) continue;
    const char16_t c = i < editText.size() ? editText[i] : FBlank;
    if (c == FBlank || c == u' ') {
      pos = static_cast<int>(i);
      return false;
    }
  }
  return true;
}

void TCustomMaskEdit::ValidateEdit() {
  if (!IsMasked() || !Modified()) return;
  int pos = 0;
  if (Validate(EditText(), pos)) return;
  if (!Focused()) {
    FReEnter = true;
    SetFocus();
    FReEnter = false;
  }
  SetCursor(pos);
  ValidateError();
}

void TCustomMaskEdit::ValidateError() {
  MessageBeep(0);
  throw EDBEditError(kMaskEditError);
}

void TCustomMaskEdit::Reset() {
  if (!IsMasked()) return;
  SetEditText(FOldValue);
  SetModified(false);
  SetCursor(std::max(0, NextInput(0)));
}

int TCustomMaskEdit::NextInput(int pos) const {
  for (int i = std::max(0, pos); i < Places(); ++i)
    if (FSlots[static_cast<std::size_t>(i)].Input) return i;
  return -1;
}

int TCustomMaskEdit::PrevInput(int pos) const {
  for (int i = std::min(pos, Places()) - 1; i >= 0; --i)
    if (FSlots[static_cast<std::size_t>(i)].Input) return i;
  return -1;
}

void TCustomMaskEdit::SetCursor(int pos) {
  const int end = static_cast<int>(EditText().size());
  if (pos >= end)
    SendMessageW(Handle(), EM_SETSEL, static_cast<WPARAM>(end), end);
  else
    SendMessageW(Handle(), EM_SETSEL, static_cast<WPARAM>(pos + 1), std::max(0, pos));
}

// Overwrites [start, end) through the edit, so that undo and the modified
// flag work as for typing.
void TCustomMaskEdit::PutAt(int start, int end, const std::u16string& text) {
  const HWND h = Handle();
  SendMessageW(h, EM_SETSEL, static_cast<WPARAM>(start), end);
  SendMessageW(h, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

void TCustomMaskEdit::ClearRange(int start, int end) {
  const UnicodeString shown = EditText();
  end = std::min({end, static_cast<int>(shown.size()), Places()});
  if (end <= start) return;
  std::u16string blanks;
  for (int i = start; i < end; ++i)
    blanks += FSlots[static_cast<std::size_t>(i)].Input ? FBlank : shown[static_cast<std::size_t>(i)];
  PutAt(start, end, blanks);
}

// One replacement for the key: the selection blanked and the character put
// in, so that the edit tells one change and undo brings back what was there.
bool TCustomMaskEdit::TypeChar(char16_t c) {
  const int start = SelStart();
  const int length = SelLength();
  // A selection wider than the place the caret stands on is blanked whatever
  // the key.
  auto clearWide = [&] {
    if (length > 1) ClearRange(start, start + length);
  };
  if (start >= Places()) {
    clearWide();
    return false;
  }
  const TMaskSlot& here = FSlots[static_cast<std::size_t>(start)];
  // Typing the literal that stands at the caret steps over it.
  if (!here.Input && c == here.Literal) {
    clearWide();
    const int next = NextInput(start);
    SetCursor(next < 0 ? Places() : next);
    return true;
  }
  const int pos = NextInput(start);
  const TMaskSlot* slot = pos < 0 ? nullptr : &FSlots[static_cast<std::size_t>(pos)];
  const char16_t ch = slot ? MaskApplyCase(c, slot->Case) : c;
  if (!slot || !MaskCharAllowed(slot->Kind, ch)) {
    clearWide();
    if (slot) SetCursor(pos);
    return false;
  }
  const UnicodeString shown = EditText();
  const int end = std::min(std::max(start + length, pos + 1), Places());
  std::u16string text;
  for (int i = start; i < end; ++i) {
    const auto at = static_cast<std::size_t>(i);
    text += i == pos ? ch : FSlots[at].Input ? FBlank : at < shown.size() ? shown[at] : FSlots[at].Literal;
  }
  PutAt(start, end, text);
  const int next = NextInput(pos + 1);
  SetCursor(next < 0 ? Places() : next);
  return true;
}

void TCustomMaskEdit::PasteMasked() {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) return;
  const std::u16string text = GetClipboardText();
  for (char16_t c : text.substr(0, text.find_first_of(u"\r\n")))
    if (!TypeChar(c)) {
      MessageBeep(0);
      return;
    }
}

void TCustomMaskEdit::KeyDown(WORD& key, TShiftState shift) {
  TCustomEdit::KeyDown(key, shift);
  if (!IsMasked() || key == 0 || (shift & (ssShift | ssAlt))) return;
  const int start = SelStart();
  const int length = SelLength();
  auto first = [&] { return std::max(0, NextInput(0)); };
  switch (key) {
    case VK_DELETE:
      if (!ReadOnly()) ClearRange(start, start + std::max(1, length));
      SetCursor(start);
      break;
    case VK_LEFT:
    case VK_UP: {
      const int to = length > 1 ? start : PrevInput(start);
      SetCursor(to < 0 ? first() : to);
      break;
    }
    case VK_RIGHT:
    case VK_DOWN: {
      const int to = length > 1 ? NextInput(start + length - 1) : NextInput(start + 1);
      SetCursor(to < 0 ? Places() : to);
      break;
    }
    case VK_HOME: SetCursor(first()); break;
    case VK_END: SetCursor(Places()); break;
    default: return;
  }
  key = 0;
}

void TCustomMaskEdit::KeyPress(char16_t& key) {
  TCustomEdit::KeyPress(key);
  if (!IsMasked() || key == 0) return;
  if (key == VK_ESCAPE) {
    Reset();
    key = 0;
    return;
  }
  // Ctrl+A, Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z and the rest: the edit's own.
  if (key != VK_BACK && key < u' ') return;
  if (ReadOnly()) return;  // the edit beeps
  if (key == VK_BACK) {
    const int start = SelStart();
    const int length = SelLength();
    // A selection of more than the caret's place is cleared; otherwise the
    // place before the caret.
    if (length > 1) {
      ClearRange(start, start + length);
      SetCursor(start);
    } else if (const int prev = PrevInput(start); prev >= 0) {
      ClearRange(prev, prev + 1);
      SetCursor(prev);
    } else {
      MessageBeep(0);
    }
  } else if (!TypeChar(key)) {
    MessageBeep(0);
  }
  key = 0;
}

void TCustomMaskEdit::WndProc(TMessage& m) {
  if (IsMasked()) switch (m.Msg) {
      case CM_ENTER:
        if (!FReEnter) FOldValue = EditText();
        TCustomEdit::WndProc(m);
        if (SelLength() == 0) SetCursor(SelStart());
        return;
      case CM_EXIT:
        ValidateEdit();
        TCustomEdit::WndProc(m);
        return;
      case WM_LBUTTONUP:
        TCustomEdit::WndProc(m);
        if (Focused() && SelLength() == 0) SetCursor(SelStart());
        return;
      case WM_PASTE:
        if (!ReadOnly()) PasteMasked();
        return;
      case WM_CUT:
        if (ReadOnly() || PasswordChar()) return;
        Perform(WM_COPY, 0, 0);
        ClearRange(SelStart(), SelStart() + SelLength());
        return;
      case WM_CLEAR:
        if (!ReadOnly()) ClearRange(SelStart(), SelStart() + SelLength());
        return;
      case WM_SETTEXT: {
        // Whoever sets the text, it shows through the mask.
        const auto* p = reinterpret_cast<const WCHAR*>(m.LParam);
        const UnicodeString shown = LayOut(p ? UnicodeString(p) : UnicodeString());
        m.LParam = reinterpret_cast<LPARAM>(shown.c_str());
        TCustomEdit::WndProc(m);
        return;
      }
      case CM_TEXTCHANGED:
        // Text set before the window exists: the window starts with it.
        if (!HandleAllocated()) SetTextFromWindow(LayOut(EditText()));
        break;
      default: break;
    }
  TCustomEdit::WndProc(m);
}

}  // namespace tabrix
