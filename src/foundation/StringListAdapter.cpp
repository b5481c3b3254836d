/*
 * Forwards each IStringList call to a wrapped TStrings, mapping GetText and GetCommaText onto the
 * list's Text and CommaText. The adapter owns the list only when it made the list itself.
 */
#include "foundation/StringListAdapter.h"

#include "platform/vcl/system/StringList.h"

namespace tabrix {

// FAutoFree is set only for the list made here, so the destructor never deletes a list the caller
// passed in.
TStringListAdapter::TStringListAdapter(TStrings* list)
    : FList(list ? list : new TStringList()), FAutoFree(list == nullptr) {}

TStringListAdapter::~TStringListAdapter() {
  if (FAutoFree) delete FList;
}

int TStringListAdapter::Add(const UnicodeString& s) { return FList->Add(s); }
int TStringListAdapter::AddObject(const UnicodeString& s, TObject* object) { return FList->AddObject(s, object); }
void TStringListAdapter::Insert(int index, const UnicodeString& s) { FList->Insert(index, s); }
void TStringListAdapter::InsertObject(int index, const UnicodeString& s, TObject* object) {
  FList->InsertObject(index, s, object);
}
int TStringListAdapter::IndexOf(const UnicodeString& s) { return FList->IndexOf(s); }
int TStringListAdapter::IndexOfObject(TObject* object) { return FList->IndexOfObject(object); }
void TStringListAdapter::Clear() { FList->Clear(); }
void TStringListAdapter::Delete(int index) { FList->Delete(index); }
UnicodeString TStringListAdapter::Get(int index) { return FList->Get(index); }
void TStringListAdapter::Put(int index, const UnicodeString& s) { FList->Put(index, s); }
TObject* TStringListAdapter::GetObject(int index) { return FList->GetObject(index); }
void TStringListAdapter::PutObject(int index, TObject* object) { FList->PutObject(index, object); }
int TStringListAdapter::GetCount() { return FList->GetCount(); }
UnicodeString TStringListAdapter::GetText() { return FList->Text(); }
void TStringListAdapter::SetText(const UnicodeString& s) { FList->SetText(s); }
UnicodeString TStringListAdapter::GetCommaText() { return FList->CommaText(); }
void TStringListAdapter::SetCommaText(const UnicodeString& s) { FList->SetCommaText(s); }

void TStringListAdapter::Sort() {
  // Other TStrings kinds have no Sort here, so for them the call leaves the order unchanged.
  if (auto* list = dynamic_cast<TStringList*>(FList)) list->Sort();
}

}  // namespace tabrix
