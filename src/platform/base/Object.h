#pragma once
// The root of the class library's object model.
//
// TObject is the common base of everything a list or a stream may hold as an
// "object reference": a polymorphic base with a virtual destructor, so that a
// list that owns its objects can free them. TPersistent (vcl/system) adds
// copying between objects of compatible classes.

#include <functional>

namespace tabrix {

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = default;
  TObject& operator=(const TObject&) = default;
  virtual ~TObject() = default;
};

// An event handler that is told which object sent it.
using TNotifyEvent = std::function<void(TObject* sender)>;

}  // namespace tabrix
