#pragma once
// TPersistent: an object that can copy the state of another object of a
// compatible class (Assign).

#include "platform/base/Object.h"

namespace tabrix {

class TPersistent : public TObject {
 public:
  // Copies `source` into this object. The base raises EConvertError
  // ("Cannot assign ...") because it knows no compatible source.
  virtual void Assign(const TPersistent* source);
};

}  // namespace tabrix
