#pragma once
// The process-wide cell container: a registry from the names of document
// roots to the name lists of their controls, so that cell paths could reach
// across documents. It exists only once someone asks for it with
// GlobalCellContainer(true); until then every user finds none and resolves
// paths within its own document.

#include <functional>
#include <memory>

#include "platform/base/SysTypes.h"
#include "platform/vcl/system/Persistent.h"
#include "platform/vcl/system/StringList.h"

namespace tabrix {

class TRoot;

using TGlobalChange = std::function<void(TStringList* list)>;

class TGlobalCellContainer : public TObject {
 public:
  TGlobalCellContainer();
  // Removes every entry (the name lists belong to their controls).
  ~TGlobalCellContainer() override;

  // Registers `root`'s control's name list under `newName`, first dropping
  // the root's current entry; a taken name is made unique (and `newName`
  // tells the caller which name was used).
  void RegisterRoot(UnicodeString& newName, TRoot* root);
  void ExcludeRoot(TRoot* root);
  // With `doRegister` the list reports its changes to OnListChange (once at
  // once); otherwise its change handler is cleared.
  void RegisterList(TStringList* list, bool doRegister);
  TStringList* GetList(const UnicodeString& listName) const;
  // Raises the list-index error outside 0..Count-1.
  TStringList* GetIndexList(int index) const;
  int Count() const { return FList.Count(); }
  // "Root" for an empty name, else the name followed by 1, 2, ... until free.
  UnicodeString UniqueRootName(const UnicodeString& name) const;

  TGlobalChange OnListChange;

 private:
  void ListChanged(TStringList* list);

  TStringList FList;
  bool FDestroying = false;
};

// The container; made when `create` is set and none exists, else the
// existing one or null.
TGlobalCellContainer* GlobalCellContainer(bool create);
// Frees the container (at shutdown; tests use it to start clean).
void FreeGlobalCellContainer();

}  // namespace tabrix
