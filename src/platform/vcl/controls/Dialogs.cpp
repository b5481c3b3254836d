// The save dialog and message dialogs.

#include "platform/vcl/controls/Dialogs.h"

#include <algorithm>

#include "platform/vcl/controls/ExtCtrls.h"
#include "platform/vcl/controls/StdCtrls.h"
#include "platform/vcl/system/FileNames.h"

namespace tabrix {

namespace {

// One button a dialog can show: its flag, its caption with mnemonic, the modal result it answers,
// and its component name.
struct TButtonKind {
  TMsgDlgBtn Flag;
  const char16_t* Caption;
  TModalResult Result;
  const char16_t* Name;
};
// This order is the button order CreateMessageDialog uses; MessageBox reorders the buttons.
constexpr TButtonKind kButtons[] = {
    {mbYes, u"&Да", mrYes, u"Yes"},
    {mbNo, u"&Нет", mrNo, u"No"},
    {mbOK, u"OK", mrOk, u"OK"},
    {mbCancel, u"Отмена", mrCancel, u"Cancel"},
    {mbAbort, u"&Прервать", mrAbort, u"Abort"},
    {mbRetry, u"&Повторить", mrRetry, u"Retry"},
    {mbIgnore, u"Про&пустить", mrIgnore, u"Ignore"},
};

// All layout sizes are in pixels of the form's client area.
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 75, kButtonHeight = 25, kButtonGap = 6;
constexpr int kMaxTextWidth = 340;

// The icon of a message type, in the classic shapes: a red disc with a
// cross, a yellow triangle with "!", a white disc with a blue "i" or "?".
void PaintIcon(TCanvas* c, TMsgDlgType type) {
  // Draws into the 32-pixel box of the image, with fixed coordinates.
  switch (type) {
    case TMsgDlgType::mtError:
      c->Pen()->SetColor(clMaroon);
      c->Brush()->SetColor(clRed);
      c->Ellipse(0, 0, kIconSize, kIconSize);
      c->Pen()->SetColor(clWhite);
      c->Pen()->SetWidth(3);
      c->MoveTo(10, 10);
      c->LineTo(22, 22);
      c->MoveTo(22, 10);
      c->LineTo(10, 22);
      return;
    case TMsgDlgType::mtWarning:
      c->Pen()->SetColor(clBlack);
      c->Brush()->SetColor(clYellow);
      c->Polygon({TPoint(16, 1), TPoint(31, 29), TPoint(1, 29)});
      c->Brush()->SetColor(clBlack);
      c->FillRect(TRect(15, 10, 18, 21));
      c->FillRect(TRect(15, 23, 18, 26));
      return;
    case TMsgDlgType::mtInformation:
    case TMsgDlgType::mtConfirmation: {
      c->Pen()->SetColor(clNavy);
      c->Brush()->SetColor(clWhite);
      c->Ellipse(0, 0, kIconSize, kIconSize);
      c->Brush()->SetColor(clBlue);
      if (type == TMsgDlgType::mtInformation) {
        c->FillRect(TRect(14, 7, 18, 11));
        c->FillRect(TRect(14, 13, 18, 25));
        return;
      }
      // A clear brush keeps the glyph from painting a background box over the disc.
      c->Brush()->SetStyle(TBrushStyle::bsClear);
      c->Font()->SetName(u"Arial");
      c->Font()->SetHeight(-22);
      c->Font()->SetStyle(TFontStyles{fsBold});
      c->Font()->SetColor(clBlue);
      const TSize s = c->TextExtent(u"?");
      // Centres "?" in the box by its own extent.
      c->TextOut((kIconSize - s.cx) / 2, (kIconSize - s.cy) / 2, u"?");
      return;
    }
    case TMsgDlgType::mtCustom: return;
  }
}

const char16_t* TypeCaption(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning: return u"Предупреждение";
    case TMsgDlgType::mtError: return u"Ошибка";
    case TMsgDlgType::mtInformation: return u"Информация";
    case TMsgDlgType::mtConfirmation: return u"Подтверждение";
    case TMsgDlgType::mtCustom: break;
  }
  // Null for mtCustom, so the caller falls back to the application title.
  return nullptr;
}

// The form of a message: `buttons` in order; `defaultIndex` and
// `cancelIndex` index them (-1: none).
std::unique_ptr<TForm> BuildDialog(const UnicodeString& message, const UnicodeString& caption, TMsgDlgType type,
                                   const std::vector<const TButtonKind*>& buttons, int defaultIndex, int cancelIndex) {
  auto form = std::make_unique<TForm>(nullptr);
  form->BorderStyle = TFormBorderStyle::bsDialog;
  // Over the form the question is about (the active one), as a message box
  // is centred over its owner window.
  form->Position = TPosition::poOwnerFormCenter;
  form->SetCaption(caption);
  // The text's size decides the form's.
  const HDC dc = CreateCompatibleDC(HDC());
  const HGDIOBJ old = SelectObject(dc, form->Font()->Handle());
  // DT_CALCRECT with DT_WORDBREAK wraps at kMaxTextWidth and sets bottom to the wrapped height.
  // Right may shrink to the longest line.
  RECT text{0, 0, kMaxTextWidth, 0};
  // An empty message is measured as one space, so it still takes one line's height.
  DrawTextW(dc, message.empty() ? u" " : message.c_str(), message.empty() ? 1 : static_cast<int>(message.size()), &text,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  DeleteDC(dc);
  const bool icon = type != TMsgDlgType::mtCustom;
  const int textLeft = icon ? kMargin + kIconSize + kMargin : kMargin;
  // n buttons with gaps only between them. Example: 3 buttons give 3*81-6 = 237.
  const int rowWidth = static_cast<int>(buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
  // Example with an icon: textLeft = 56, and text.right = 200 gives 268, which beats 237+24 = 261.
  const int clientWidth = std::max<int>(textLeft + text.right + kMargin, rowWidth + 2 * kMargin);
  // The buttons start below the taller of text and icon, after the top margin and one gap.
  const int top = std::max<int>(text.bottom, icon ? kIconSize : 0) + 2 * kMargin;
  const int clientHeight = top + kButtonHeight + kMargin;
  RECT outer{0, 0, clientWidth, clientHeight};
  // Turns the client size into the outer size of a captioned dialog frame. The origin is left at
  // 0,0 because Position places the form.
  AdjustWindowRectEx(&outer, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_DLGMODALFRAME);
  form->SetBounds(0, 0, outer.right - outer.left, outer.bottom - outer.top);

  if (icon) {
    auto* image = new TPaintBox(form.get());
    image->SetName(u"Image");
    image->SetBounds(kMargin, kMargin, kIconSize, kIconSize);
    // The form owns the paint box, so the captured pointer lives as long as the handler can fire.
    image->OnPaint = [image, type](TObject*) { PaintIcon(image->Canvas(), type); };
    image->SetParent(form.get());
  }
  auto* label = new TLabel(form.get());
  label->SetName(u"Message");
  // Keeps an "&" in the message literal instead of making it a mnemonic.
  label->ShowAccelChar = false;
  label->SetBounds(textLeft, kMargin, text.right, text.bottom);
  label->SetWordWrap(true);
  label->SetCaption(message);
  label->SetParent(form.get());

  // Centres the row in the spare client width.
  int x = (clientWidth - rowWidth) / 2;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    auto* b = new TButton(form.get());
    b->SetName(buttons[i]->Name);
    b->SetCaption(buttons[i]->Caption);
    b->ModalResult = buttons[i]->Result;
    b->SetBounds(x, top, kButtonWidth, kButtonHeight);
    b->SetParent(form.get());
    if (static_cast<int>(i) == defaultIndex) {
      b->SetDefault(true);
      // The default button also gets the initial focus.
      form->SetActiveControl(b);
    }
    if (static_cast<int>(i) == cancelIndex) b->Cancel = true;
    x += kButtonWidth + kButtonGap;
  }
  return form;
}

// The position of the first button with `flag`, or -1.
int IndexOfFlag(const std::vector<const TButtonKind*>& buttons, TMsgDlgBtn flag) {
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i]->Flag == flag) return static_cast<int>(i);
  return -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// The save dialog

std::function<bool(TFileDialogRequest& request)> ScriptedFileDialog(TFileDialogAnswer answer) {
  // The answer is copied into the closure. A positive FilterIndex that differs is applied and
  // reported first, and only then is the dialog confirmed or cancelled.
  return [answer](TFileDialogRequest& request) {
    if (answer.FilterIndex > 0 && answer.FilterIndex != request.FilterIndex) {
      request.FilterIndex = answer.FilterIndex;
      if (request.TypeChanged) request.TypeChanged(answer.FilterIndex);
    }
    if (!answer.Confirmed) return false;
    request.FileName = answer.FileName;
    return true;
  };
}

std::vector<std::pair<UnicodeString, UnicodeString>> FileDialogFilters(const UnicodeString& filter) {
  std::vector<UnicodeString> parts;
  std::size_t start = 0;
  // An empty filter gives no parts. Each '|' ends a part, so a trailing '|' adds an empty last
  // part. Example: "A|*.a|B" gives three parts, one pair (A, *.a), and "B" is dropped.
  while (start <= filter.size() && !filter.empty()) {
    const std::size_t bar = filter.find(u'|', start);
    parts.push_back(filter.substr(start, bar == UnicodeString::npos ? UnicodeString::npos : bar - start));
    if (bar == UnicodeString::npos) break;
    start = bar + 1;
  }
  std::vector<std::pair<UnicodeString, UnicodeString>> out;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) out.emplace_back(parts[i], parts[i + 1]);
  return out;
}

// The request of an open or save dialog from its fields.
template <typename TDialog>
static TFileDialogRequest RequestOf(const TDialog& dialog) {
  TFileDialogRequest request;
  request.Title = dialog.Title;
  request.Filter = dialog.Filter;
  request.FilterIndex = dialog.FilterIndex;
  request.InitialDir = dialog.InitialDir;
  request.FileName = dialog.FileName;
  return request;
}

bool TSaveDialog::Execute() {
  TFileDialogRequest request = RequestOf(*this);
  request.DefaultExt = DefaultExt;
  // FileName is synced both ways around OnTypeChange, so the handler sees the chooser's name and
  // any name it sets goes back into the request. The closure holds `request` by reference and is
  // only valid during FileDialog.
  request.TypeChanged = [this, &request](int index) {
    FilterIndex = index;
    FileName = request.FileName;
    if (OnTypeChange) OnTypeChange(this);
    request.FileName = FileName;
  };
  const bool confirmed = WindowBackend().FileDialog(request);
  if (!confirmed) return false;
  FilterIndex = request.FilterIndex;
  FileName = request.FileName;
  // Example: "report" with DefaultExt "txt" becomes "report.txt"; "a.csv" is left alone.
  if (!DefaultExt.empty() && !FileName.empty() && ExtractFileExt(FileName).empty()) FileName += u"." + DefaultExt;
  return true;
}

bool TOpenDialog::Execute() {
  TFileDialogRequest request = RequestOf(*this);
  request.Open = true;
  // The open dialog only tracks the filter; it has no change event.
  request.TypeChanged = [this](int index) { FilterIndex = index; };
  if (!WindowBackend().FileDialog(request)) return false;
  FilterIndex = request.FilterIndex;
  FileName = request.FileName;
  return true;
}

// ---------------------------------------------------------------------------
// Message dialogs

std::unique_ptr<TForm> CreateMessageDialog(const UnicodeString& message, TMsgDlgType type, TMsgDlgButtons buttons) {
  std::vector<const TButtonKind*> list;
  // The list keeps kButtons order, whatever order the flags are in the set.
  for (const TButtonKind& k : kButtons)
    if (buttons.Contains(k.Flag)) list.push_back(&k);
  int defaultIndex = IndexOfFlag(list, mbOK);
  if (defaultIndex < 0) defaultIndex = IndexOfFlag(list, mbYes);
  if (defaultIndex < 0 && !list.empty()) defaultIndex = 0;
  int cancelIndex = IndexOfFlag(list, mbCancel);
  if (cancelIndex < 0) cancelIndex = IndexOfFlag(list, mbNo);
  // With OK as the only button, Escape also answers OK's result.
  if (cancelIndex < 0) cancelIndex = IndexOfFlag(list, mbOK);
  const char16_t* caption = TypeCaption(type);
  return BuildDialog(message, caption ? UnicodeString(caption) : Application().Title, type, list, defaultIndex,
                     cancelIndex);
}

TModalResult MessageDlg(const UnicodeString& message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) {
  // The temporary form is destroyed once ShowModal returns.
  return CreateMessageDialog(message, type, buttons)->ShowModal();
}

int TApplication::MessageBox(const UnicodeString& text, const UnicodeString& caption, UINT flags) {
  // Indexed by the low nibble of `flags`, matching MB_OK (0) through MB_RETRYCANCEL (5). Any other
  // value shows OK alone.
  static constexpr TMsgDlgButtons kSets[] = {{mbOK},        mbOKCancel,    mbAbortRetryIgnore,
                                             mbYesNoCancel, {mbYes, mbNo}, {mbRetry, mbCancel}};
  const UINT set = flags & 0xF;
  const TMsgDlgButtons buttons = set < std::size(kSets) ? kSets[set] : TMsgDlgButtons{mbOK};
  std::vector<const TButtonKind*> list;
  // The platform's order: OK before Cancel, Retry before Cancel.
  for (TMsgDlgBtn flag : {mbAbort, mbRetry, mbIgnore, mbYes, mbNo, mbOK, mbCancel})
    for (const TButtonKind& k : kButtons)
      if (buttons.Contains(flag) && k.Flag == flag) list.push_back(&k);
  TMsgDlgType type = TMsgDlgType::mtCustom;
  // Other icon bits leave mtCustom, which means no icon and the full text width.
  switch (flags & 0xF0) {
    case MB_ICONHAND: type = TMsgDlgType::mtError; break;
    case MB_ICONQUESTION: type = TMsgDlgType::mtConfirmation; break;
    case MB_ICONEXCLAMATION: type = TMsgDlgType::mtWarning; break;
    case MB_ICONASTERISK: type = TMsgDlgType::mtInformation; break;
    default: break;
  }
  // Bits 8-11 pick the default button, clamped to the last one. Example: MB_DEFBUTTON3 on Yes/No
  // gives 2, clamped to 1.
  const int defaultIndex = std::min<int>(static_cast<int>((flags & 0xF00) >> 8), static_cast<int>(list.size()) - 1);
  // Escape answers Cancel, or OK when it is the only button.
  int cancelIndex = IndexOfFlag(list, mbCancel);
  if (cancelIndex < 0 && buttons == TMsgDlgButtons{mbOK}) cancelIndex = 0;
  // An empty caption falls back to the application title. The modal result is returned as the int
  // answer.
  return BuildDialog(text, caption.empty() ? Title : caption, type, list, defaultIndex, cancelIndex)->ShowModal();
}

}  // namespace tabrix
