#pragma once
// Access to the suite's server (ITabrix), a separate program reached by its
// class identifier. On this system no server is registered, so creating one
// raises the platform's COM error, as on a machine without the server;
// creation on another machine does not exist here.
//
// The process holds at most one server reference (main thread only).

#include "document/CellInterfaces.h"

namespace tabrix {

class CoTabrix {
 public:
  // The server object, queried for ITabrix; raises EOleSysError ("Class not
  // registered" when nobody registered it).
  static TInterfacePtr<ITabrix> Create();
};

// Creates the server when none is held yet and holds it.
void CreateTabrixServer();
// The held server (created when needed), after asking it whether it is
// alive: a server that fails the liveness call is released and a new one is
// made, and a failure of that second creation raises.
TInterfacePtr<ITabrix> GetTabrixServer();
// Releases the held server (the module's exit).
void FreeTabrixServer();

}  // namespace tabrix
