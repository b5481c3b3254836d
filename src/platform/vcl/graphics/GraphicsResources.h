#pragma once
// TResourceCache: GDI objects shared among equal pens and brushes.
//
// Every TPen and TBrush holds one reference to the resource that matches its
// description (colour, style, width); equal descriptions share one resource
// and so one GDI handle, made on the first request of any holder. The last
// reference to go deletes the handle. Without this, drawing code that
// switches a canvas brush between a cell's colour and a border's colour made
// and deleted a GDI object for every cell, and every metafile recorded that
// churn as create and delete records.
//
// All members are safe to call from several threads: one mutex guards the
// table and the handles.

#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/win/gdi/GdiHandles.h"
#include "platform/win/gdi/GdiObjects.h"

namespace tabrix {

// One shared GDI object: its description, its handle once made, and how
// many pens or brushes hold it.
template <class Key>
struct TSharedGdiResource {
  Key Data;
  HGDIOBJ Handle;
  std::size_t RefCount = 0;
};

template <class Key, class Hash>
class TResourceCache {
 public:
  using TResource = TSharedGdiResource<Key>;

  TResourceCache() = default;
  TResourceCache(const TResourceCache&) = delete;
  TResourceCache& operator=(const TResourceCache&) = delete;
  // Objects with static storage take their references after the cache
  // exists, so they are gone before it; what is left are handles of
  // resources nobody releases any more.
  ~TResourceCache() {
    for (auto& [key, resource] : FTable)
      if (resource->Handle) DeleteObject(resource->Handle);
  }

  // One more reference to the resource described by `key`.
  TResource* Acquire(const Key& key) {
    std::lock_guard<std::mutex> lock(FMutex);
    // Drawing code asks for the same few descriptions over and over.
    if (FLast && FLast->Data == key) {
      ++FLast->RefCount;
      return FLast;
    }
    auto& slot = FTable[key];
    if (!slot) slot = std::make_unique<TResource>(TResource{key, nullptr, 0});
    ++slot->RefCount;
    FLast = slot.get();
    return FLast;
  }

  // Gives up a reference; the last one deletes the handle. Null is ignored.
  void Release(TResource* resource) {
    if (!resource) return;
    HGDIOBJ doomed;
    {
      std::lock_guard<std::mutex> lock(FMutex);
      if (--resource->RefCount != 0) return;
      doomed = resource->Handle;
      if (FLast == resource) FLast = nullptr;
      FTable.erase(resource->Data);
    }
    // Outside the lock: deleting notifies the DCs that still hold it.
    if (doomed) DeleteObject(doomed);
  }

  // The resource's handle, made by `make(description)` on first request.
  template <class Make>
  HGDIOBJ Handle(TResource* resource, Make make) {
    std::lock_guard<std::mutex> lock(FMutex);
    if (!resource->Handle) resource->Handle = make(resource->Data);
    return resource->Handle;
  }

  // Live resources (for tests).
  std::size_t Count() {
    std::lock_guard<std::mutex> lock(FMutex);
    return FTable.size();
  }

 private:
  std::mutex FMutex;
  std::unordered_map<Key, std::unique_ptr<TResource>, Hash> FTable;
  TResource* FLast = nullptr;
};

}  // namespace tabrix
