#include "document/TabrixServer.h"

#include "foundation/AxStream.h"
#include "platform/vcl/system/Exceptions.h"

namespace tabrix {

namespace {

TInterfacePtr<ITabrix>& HeldServer() {
  static TInterfacePtr<ITabrix> server;
  return server;
}

}  // namespace

TInterfacePtr<ITabrix> CoTabrix::Create() {
  void* object = nullptr;
  OleCheck(CoCreateInstance(CLASS_CoTabrix, IID_ITabrix, &object));
  if (!object) OleCheck(E_NOINTERFACE);
  // The created object's reference passes to the holder.
  TInterfacePtr<ITabrix> server(static_cast<ITabrix*>(object));
  static_cast<ITabrix*>(object)->Release();
  return server;
}

void CreateTabrixServer() {
  if (!HeldServer()) HeldServer() = CoTabrix::Create();
}

TInterfacePtr<ITabrix> GetTabrixServer() {
  try {
    CreateTabrixServer();
    OleCheck(HeldServer()->Ping());
  } catch (const Exception&) {
    // A server that went away is let go (its reference released) and made anew.
    HeldServer().Reset();
    CreateTabrixServer();
  }
  return HeldServer();
}

void FreeTabrixServer() { HeldServer().Reset(); }

}  // namespace tabrix
