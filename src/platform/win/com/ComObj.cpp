/*
 * Keeps the process's class registrations in a table built on first use. CoRegisterClassObject
 * replaces or revokes the entry for a class id, and CoCreateInstance hands the request to the
 * matching factory.
 */
#include "platform/win/com/ComObj.h"

#include <vector>

namespace tabrix {

namespace {

struct TClassEntry {
  TGUID ClassId;
  TClassFactory Factory;
};

std::vector<TClassEntry>& ClassTable() {
  static std::vector<TClassEntry> table;
  return table;
}

}  // namespace

HRESULT CoCreateInstance(const TGUID& clsid, const TGUID& iid, void** object) {
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  for (const TClassEntry& entry : ClassTable())
    if (entry.ClassId == clsid) {
      const HRESULT hr = entry.Factory(iid, object);
      // Whatever a failing factory left in *object, the caller sees null.
      if (Failed(hr)) *object = nullptr;
      return hr;
    }
  return REGDB_E_CLASSNOTREG;
}

void CoRegisterClassObject(const TGUID& clsid, TClassFactory factory) {
  std::vector<TClassEntry>& table = ClassTable();
  std::erase_if(table, [&](const TClassEntry& entry) { return entry.ClassId == clsid; });
  if (factory) table.push_back({clsid, std::move(factory)});
}

}  // namespace tabrix
