#pragma once
// IStrings, the automation collection of strings, and TStringsAdapter, which
// offers a string list through it (the platform's OLE strings adapter).
//
// The adapter does not own its list. It counts references and frees itself
// with the last one; whoever owns the list calls Detach before the list
// goes, after which the adapter answers as an empty collection (a client
// may hold it longer than the list lives).

#include <cstdint>

#include "platform/vcl/system/OleVariant.h"
#include "platform/win/com/ComObj.h"

namespace tabrix {

class TStrings;

constexpr TGUID IID_IStrings = {0xEE05DFE2, 0x5549, 0x11D0, {0x9E, 0xA9, 0x00, 0x20, 0xAF, 0x3D, 0x82, 0xDA}};

class IStrings : public IDispatch {
 public:
  virtual OleVariant Get_ControlDefault(std::int32_t index) = 0;
  virtual void Set_ControlDefault(std::int32_t index, const OleVariant& value) = 0;
  virtual std::int32_t Count() = 0;
  virtual OleVariant Get_Item(std::int32_t index) = 0;
  virtual void Set_Item(std::int32_t index, const OleVariant& value) = 0;
  virtual void Remove(std::int32_t index) = 0;
  virtual void Clear() = 0;
  virtual std::int32_t Add(const OleVariant& item) = 0;

 protected:
  ~IStrings() = default;
};

class TStringsAdapter final : public TNoDispatch<IStrings> {
 public:
  // Starts with no reference: the first holder takes one.
  explicit TStringsAdapter(TStrings* strings) : FStrings(strings) {}
  TStringsAdapter(const TStringsAdapter&) = delete;
  TStringsAdapter& operator=(const TStringsAdapter&) = delete;

  // The list is going: the adapter forgets it.
  void Detach() { FStrings = nullptr; }

  HRESULT QueryInterface(const TGUID& iid, void** object) override;
  std::int32_t _AddRef() override { return ++FRefCount; }
  std::int32_t _Release() override;

  // Items are the list's strings; a bad index raises as the list does.
  OleVariant Get_ControlDefault(std::int32_t index) override { return Get_Item(index); }
  void Set_ControlDefault(std::int32_t index, const OleVariant& value) override { Set_Item(index, value); }
  std::int32_t Count() override;
  OleVariant Get_Item(std::int32_t index) override;
  void Set_Item(std::int32_t index, const OleVariant& value) override;
  void Remove(std::int32_t index) override;
  void Clear() override;
  std::int32_t Add(const OleVariant& item) override;

 private:
  ~TStringsAdapter() = default;
  // The list, or EListError when detached.
  TStrings& Strings() const;

  TStrings* FStrings;
  std::int32_t FRefCount = 0;
};

}  // namespace tabrix
