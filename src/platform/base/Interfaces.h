#pragma once
// Reference-counted interfaces without a COM runtime.
//
// An interface is a plain abstract class derived from IInterface. An object
// that implements interfaces derives from TInterfacedObject: it is created
// with a count of 0, every holder takes one reference (AddRef) and gives it
// back (Release), and the object deletes itself when the last reference goes.
// TInterfacePtr<T> holds one reference. Counts change atomically.

#include <atomic>
#include <cstdint>
#include <utility>

#include "platform/base/Object.h"

namespace tabrix {

// An interface identifier, kept for the declarations that name one.
struct TGUID {
  std::uint32_t D1;
  std::uint16_t D2;
  std::uint16_t D3;
  std::uint8_t D4[8];
  friend bool operator==(const TGUID&, const TGUID&) = default;
};

class IInterface {
 public:
  virtual std::int32_t AddRef() = 0;
  virtual std::int32_t Release() = 0;

 protected:
  ~IInterface() = default;
};

// Implements the counting of IInterface; derive from it and from the
// interfaces the class offers, and forward AddRef/Release to _AddRef/_Release.
class TInterfacedObject : public TObject {
 public:
  std::int32_t RefCount() const { return FRefCount.load(); }

 protected:
  std::int32_t _AddRef() { return ++FRefCount; }
  std::int32_t _Release() {
    std::int32_t count = --FRefCount;
    if (count == 0) delete this;
    return count;
  }

 private:
  std::atomic<std::int32_t> FRefCount{0};
};

// Holds one reference to an interface (or to any class with AddRef/Release).
template <typename T>
class TInterfacePtr {
 public:
  TInterfacePtr() = default;
  TInterfacePtr(T* p) : FPtr(p) {  // NOLINT: implicit, as interface variables are
    if (FPtr) FPtr->AddRef();
  }
  TInterfacePtr(const TInterfacePtr& other) : TInterfacePtr(other.FPtr) {}
  TInterfacePtr(TInterfacePtr&& other) noexcept : FPtr(std::exchange(other.FPtr, nullptr)) {}
  ~TInterfacePtr() { Reset(); }

  TInterfacePtr& operator=(TInterfacePtr other) noexcept {
    std::swap(FPtr, other.FPtr);
    return *this;
  }

  void Reset() {
    if (T* p = std::exchange(FPtr, nullptr)) p->Release();
  }

  T* Get() const { return FPtr; }
  T* operator->() const { return FPtr; }
  T& operator*() const { return *FPtr; }
  explicit operator bool() const { return FPtr != nullptr; }

 private:
  T* FPtr = nullptr;
};

}  // namespace tabrix
