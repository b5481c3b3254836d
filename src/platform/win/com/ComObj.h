#pragma once
// The base interfaces of automation and the class activation of the COM
// runtime, without a COM runtime.
//
// IUnknown and IDispatch keep the platform's method order, so that an
// interface declared on top of them has its methods at the slots its clients
// expect. An interface is a plain abstract class: the methods return their
// values directly and raise exceptions; only the methods the platform
// defines answer HRESULTs. TInterfacePtr holds a reference to any of them.
//
// Class activation: there is no registry of servers on this system, so
// CoCreateInstance answers REGDB_E_CLASSNOTREG for every class, as Windows
// does for a class that is not registered, unless the process registered a
// factory for it with CoRegisterClassObject (in-process servers and tests).
// Activation on another machine does not exist here.

#include <cstdint>
#include <functional>

#include "platform/base/Interfaces.h"
#include "platform/win/com/ComStream.h"

namespace tabrix {

constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);

constexpr TGUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr TGUID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class IUnknown {
 public:
  // S_OK with *object holding a new reference, or E_NOINTERFACE with
  // *object null.
  virtual HRESULT QueryInterface(const TGUID& iid, void** object) = 0;
  // The new count (what an object that does not count answers is its own).
  virtual std::int32_t _AddRef() = 0;
  virtual std::int32_t _Release() = 0;

  // The names TInterfacePtr calls.
  std::int32_t AddRef() { return _AddRef(); }
  std::int32_t Release() { return _Release(); }

 protected:
  ~IUnknown() = default;
};

// The late-bound side of a dual interface. Type information and names are
// not offered here; the arguments are kept opaque.
class IDispatch : public IUnknown {
 public:
  virtual HRESULT GetTypeInfoCount(std::uint32_t* count) = 0;
  virtual HRESULT GetTypeInfo(std::uint32_t index, std::uint32_t localeId, void** typeInfo) = 0;
  virtual HRESULT GetIDsOfNames(const TGUID& iid, const char16_t* const* names, std::uint32_t count,
                                std::uint32_t localeId, std::int32_t* dispIds) = 0;
  virtual HRESULT Invoke(std::int32_t dispId, const TGUID& iid, std::uint32_t localeId, std::uint16_t flags,
                         void* params, void* result, void* exceptionInfo, std::uint32_t* argError) = 0;

 protected:
  ~IDispatch() = default;
};

// The late-bound side answered as by an object without type information:
// every IDispatch method fails with E_NOTIMPL. `Itf` is a dual interface.
template <class Itf>
class TNoDispatch : public Itf {
 public:
  HRESULT GetTypeInfoCount(std::uint32_t* count) override {
    if (count) *count = 0;
    return E_NOTIMPL;
  }
  HRESULT GetTypeInfo(std::uint32_t, std::uint32_t, void** typeInfo) override {
    if (typeInfo) *typeInfo = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetIDsOfNames(const TGUID&, const char16_t* const*, std::uint32_t, std::uint32_t, std::int32_t*) override {
    return E_NOTIMPL;
  }
  HRESULT Invoke(std::int32_t, const TGUID&, std::uint32_t, std::uint16_t, void*, void*, void*,
                 std::uint32_t*) override {
    return E_NOTIMPL;
  }

 protected:
  ~TNoDispatch() = default;
};

// Makes an object of a registered class and answers its interface `iid`
// (one reference) in *object.
using TClassFactory = std::function<HRESULT(const TGUID& iid, void** object)>;

// Creates an object of the class `clsid` (in-process or local server) and
// queries it for `iid`: S_OK with one reference in *object, or the failure
// (REGDB_E_CLASSNOTREG for a class nobody registered) with *object null.
HRESULT CoCreateInstance(const TGUID& clsid, const TGUID& iid, void** object);
// Registers `factory` as the maker of `clsid` for this process, replacing
// any earlier one; an empty factory revokes the registration.
void CoRegisterClassObject(const TGUID& clsid, TClassFactory factory);

}  // namespace tabrix
