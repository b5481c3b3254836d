/*
 * Keeps a single registry, made on first request and held in a function-local static, from root
 * names to the name lists of the roots' owning controls. RegisterRoot drops a root's entry before
 * adding it under a free name, RegisterList connects a list's change handler to OnListChange, and
 * the destructor detaches the registered lists before their entries go.
 */
#include "document/GlobalCellContainer.h"

#include "document/CustomCellControl.h"
#include "document/Root.h"
#include "platform/vcl/system/SysUtils.h"

namespace tabrix {

namespace {

std::unique_ptr<TGlobalCellContainer>& ContainerSlot() {
  static std::unique_ptr<TGlobalCellContainer> slot;
  return slot;
}

}  // namespace

TGlobalCellContainer* GlobalCellContainer(bool create) {
  auto& slot = ContainerSlot();
  if (!slot && create) slot = std::make_unique<TGlobalCellContainer>();
  return slot.get();
}

void FreeGlobalCellContainer() { ContainerSlot().reset(); }

TGlobalCellContainer::TGlobalCellContainer() {
  // Sorted, with duplicates ignored and case-insensitive lookup, so Root and ROOT count as one
  // name.
  FList.SetSorted(true);
  FList.SetDuplicates(dupIgnore);
  FList.SetCaseSensitive(false);
}

TGlobalCellContainer::~TGlobalCellContainer() {
  // Set first so that no change reported while the entries go reaches OnListChange; each handler
  // is cleared because one set by RegisterList captures this container.
  FDestroying = true;
  while (FList.Count() > 0) {
    if (auto* list = dynamic_cast<TStringList*>(FList.Objects(0))) list->OnChange = nullptr;
    FList.Delete(0);
  }
}

UnicodeString TGlobalCellContainer::UniqueRootName(const UnicodeString& name) const {
  if (name.empty()) return u"Root";
  int index = 0;
  UnicodeString candidate;
  do {
    ++index;
    // Numbering starts at 1 even when the bare name is free: Sheet with Sheet1 taken gives Sheet2.
    candidate = name + IntToStr(index);
  } while (FList.IndexOf(candidate) >= 0);
  return candidate;
}

void TGlobalCellContainer::ExcludeRoot(TRoot* root) {
  if (!root) return;
  const int i = FList.IndexOf(root->Name());
  // Removes the entry only while it holds this root's owner's list, so another root registered
  // under the same name keeps its entry.
  if (i >= 0 && root->Owner() && FList.Objects(i) == root->Owner()->CellList()) FList.Delete(i);
}

void TGlobalCellContainer::RegisterRoot(UnicodeString& newName, TRoot* root) {
  if (!root) return;
  ExcludeRoot(root);
  if (FList.IndexOf(newName) >= 0) newName = UniqueRootName(newName);
  // An empty name or a root without owner is left unregistered.
  if (!newName.empty() && root->Owner()) FList.AddObject(newName, root->Owner()->CellList());
}

void TGlobalCellContainer::RegisterList(TStringList* list, bool doRegister) {
  if (!list) return;
  if (doRegister) {
    list->OnChange = [this](TObject* sender) { ListChanged(dynamic_cast<TStringList*>(sender)); };
    ListChanged(list);
  } else {
    list->OnChange = nullptr;
  }
}

void TGlobalCellContainer::ListChanged(TStringList* list) {
  if (!FDestroying && OnListChange) OnListChange(list);
}

TStringList* TGlobalCellContainer::GetList(const UnicodeString& listName) const {
  const int i = FList.IndexOf(listName);
  return i >= 0 ? dynamic_cast<TStringList*>(FList.Objects(i)) : nullptr;
}

TStringList* TGlobalCellContainer::GetIndexList(int index) const {
  return dynamic_cast<TStringList*>(FList.Objects(index));
}

}  // namespace tabrix
