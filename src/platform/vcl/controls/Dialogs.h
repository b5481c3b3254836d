#pragma once
// Dialogs: the open and save dialogs and message dialogs.
//
// The open and save dialogs are the desktop's file chooser
// (TWindowBackend::FileDialog); headless a test scripts the answer
// (ScriptedFileDialog), and without one the dialog is cancelled.
//
// Message dialogs are forms of our own with the system's Russian texts,
// shown modally; Enter answers the default button and Escape the cancel one.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/vcl/controls/Forms.h"
#include "platform/vcl/controls/MsgDlgTypes.h"
#include "platform/win/window/WindowBackend.h"

namespace tabrix {

// ---- The save dialog

// A headless answer: a choice of filter (0: left as it was; a change calls
// TypeChanged as a user's would), then confirmed with a file name or
// cancelled.
struct TFileDialogAnswer {
  bool Confirmed = false;
  UnicodeString FileName;
  int FilterIndex = 0;
};
std::function<bool(TFileDialogRequest& request)> ScriptedFileDialog(TFileDialogAnswer answer);

// The (name, patterns) pairs of a filter string; a trailing name without
// patterns is dropped.
std::vector<std::pair<UnicodeString, UnicodeString>> FileDialogFilters(const UnicodeString& filter);

class TSaveDialog : public TComponent {
 public:
  explicit TSaveDialog(TComponent* owner) : TComponent(owner) {}
  UnicodeString ClassName() const override { return u"TSaveDialog"; }

  UnicodeString Title;
  UnicodeString Filter;
  int FilterIndex = 1;
  // Added (with a dot) to a chosen file name that has no extension.
  UnicodeString DefaultExt;
  UnicodeString InitialDir;
  UnicodeString FileName;
  // Fires while the dialog shows, after FilterIndex took the new filter.
  TNotifyEvent OnTypeChange;

  // True when the user confirmed; FileName and FilterIndex hold the choice.
  bool Execute();
};

// Picks an existing file; the same chooser shows it (with Open set).
class TOpenDialog : public TComponent {
 public:
  explicit TOpenDialog(TComponent* owner) : TComponent(owner) {}
  UnicodeString ClassName() const override { return u"TOpenDialog"; }

  UnicodeString Title;
  UnicodeString Filter;
  int FilterIndex = 1;
  UnicodeString InitialDir;
  UnicodeString FileName;

  // True when the user confirmed; FileName and FilterIndex hold the choice.
  bool Execute();
};

// ---- Message dialogs

// The dialog's form (owned by the caller): an icon for the type, the text,
// and the buttons in the order Yes, No, OK, Cancel, Abort, Retry, Ignore.
// The default button is OK, else Yes, else the first; the cancel button is
// Cancel, else No, else OK.
std::unique_ptr<TForm> CreateMessageDialog(const UnicodeString& message, TMsgDlgType type, TMsgDlgButtons buttons);
// Shows the dialog modally; answers the button's modal result (mrCancel when
// it was closed otherwise).
TModalResult MessageDlg(const UnicodeString& message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext = 0);

// Application().MessageBox's flags and answers.
constexpr UINT MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5,
               MB_ICONERROR = MB_ICONHAND, MB_ICONWARNING = MB_ICONEXCLAMATION, MB_ICONINFORMATION = MB_ICONASTERISK,
               MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200;
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

}  // namespace tabrix
