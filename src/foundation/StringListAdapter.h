#pragma once
// IStringList and TStringListAdapter: a platform string list offered through
// a reference-counted interface (the node tree hands out attribute lists this
// way). IStringList shares its identity with IAnsiStrings; it carries UTF-16
// strings, IAnsiStrings 8-bit ones.

#include "foundation/AnsiStrings.h"
#include "platform/base/Interfaces.h"
#include "platform/base/SysTypes.h"

namespace tabrix {

class TStrings;

constexpr TGUID IID_IStringList = IID_IAnsiStrings;

class IStringList : public IInterface {
 public:
  virtual int Add(const UnicodeString& s) = 0;
  virtual int AddObject(const UnicodeString& s, TObject* object) = 0;
  virtual void Insert(int index, const UnicodeString& s) = 0;
  virtual void InsertObject(int index, const UnicodeString& s, TObject* object) = 0;
  virtual int IndexOf(const UnicodeString& s) = 0;
  virtual int IndexOfObject(TObject* object) = 0;
  virtual void Clear() = 0;
  virtual void Delete(int index) = 0;
  virtual UnicodeString Get(int index) = 0;
  virtual void Put(int index, const UnicodeString& s) = 0;
  virtual TObject* GetObject(int index) = 0;
  virtual void PutObject(int index, TObject* object) = 0;
  virtual int GetCount() = 0;
  virtual UnicodeString GetText() = 0;
  virtual void SetText(const UnicodeString& s) = 0;
  virtual UnicodeString GetCommaText() = 0;
  virtual void SetCommaText(const UnicodeString& s) = 0;
  // Sorts when the wrapped list is a TStringList; otherwise nothing.
  virtual void Sort() = 0;

 protected:
  ~IStringList() = default;
};

// Every call forwards to the wrapped list; what the list raises (a bad index,
// for instance) reaches the caller unchanged. The adapter lives as long as
// references to it exist: create it with `new` and hold it in a
// TInterfacePtr (or use Create).
class TStringListAdapter final : public TInterfacedObject, public IStringList {
 public:
  // Wraps `list` without owning it; with nullptr the adapter makes its own
  // empty TStringList and frees it when it goes.
  explicit TStringListAdapter(TStrings* list);
  ~TStringListAdapter() override;

  static TInterfacePtr<IStringList> Create(TStrings* list) { return new TStringListAdapter(list); }

  TStrings* List() const { return FList; }

  std::int32_t AddRef() override { return _AddRef(); }
  std::int32_t Release() override { return _Release(); }

  int Add(const UnicodeString& s) override;
  int AddObject(const UnicodeString& s, TObject* object) override;
  void Insert(int index, const UnicodeString& s) override;
  void InsertObject(int index, const UnicodeString& s, TObject* object) override;
  int IndexOf(const UnicodeString& s) override;
  int IndexOfObject(TObject* object) override;
  void Clear() override;
  void Delete(int index) override;
  UnicodeString Get(int index) override;
  void Put(int index, const UnicodeString& s) override;
  TObject* GetObject(int index) override;
  void PutObject(int index, TObject* object) override;
  int GetCount() override;
  UnicodeString GetText() override;
  void SetText(const UnicodeString& s) override;
  UnicodeString GetCommaText() override;
  void SetCommaText(const UnicodeString& s) override;
  void Sort() override;

 private:
  TStrings* FList;
  bool FAutoFree;
};

}  // namespace tabrix
