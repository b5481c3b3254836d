/*
 * TStringsAdapter's COM methods forward to the string list it was given, until Detach clears that
 * pointer.
 */
#include "platform/vcl/system/OleStrings.h"

#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/StringList.h"

namespace tabrix {

// All three interface ids yield the same IStrings pointer, and each success adds a reference the
// caller must release.
HRESULT TStringsAdapter::QueryInterface(const TGUID& iid, void** object) {
  if (!object) return E_INVALIDARG;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IStrings) {
    *object = static_cast<IStrings*>(this);
    _AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// The adapter deletes itself when this decrement reaches zero, so nothing may touch it after a
// final release.
std::int32_t TStringsAdapter::_Release() {
  const std::int32_t count = --FRefCount;
  if (count == 0) delete this;
  return count;
}

TStrings& TStringsAdapter::Strings() const {
  if (!FStrings) throw EListError("List index out of bounds (0)");
  return *FStrings;
}

// When detached, Count answers 0 and Clear does nothing instead of raising.
std::int32_t TStringsAdapter::Count() { return FStrings ? FStrings->GetCount() : 0; }

OleVariant TStringsAdapter::Get_Item(std::int32_t index) { return OleVariant(Strings().Get(index)); }

void TStringsAdapter::Set_Item(std::int32_t index, const OleVariant& value) { Strings().Put(index, value.AsString()); }

void TStringsAdapter::Remove(std::int32_t index) { Strings().Delete(index); }

void TStringsAdapter::Clear() {
  if (FStrings) FStrings->Clear();
}

std::int32_t TStringsAdapter::Add(const OleVariant& item) { return Strings().Add(item.AsString()); }

}  // namespace tabrix
