#pragma once
// The roots of the class library's object model.
//
// TObject is the common base of everything a list or a stream may hold as an
// "object reference": a polymorphic base with a virtual destructor, so that a
// list that owns its objects can free them. TPersistent adds Assign, which
// copies the state of another object of a compatible class.

#include <functional>

namespace tabrix {

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = default;
  TObject& operator=(const TObject&) = default;
  virtual ~TObject() = default;
};

class TPersistent : public TObject {
 public:
  // Copies `source` into this object. The base raises EConvertError
  // ("Cannot assign ...") because it knows no compatible source.
  virtual void Assign(const TPersistent* source);
};

// An event handler that is told which object sent it.
using TNotifyEvent = std::function<void(TObject* sender)>;

}  // namespace tabrix
