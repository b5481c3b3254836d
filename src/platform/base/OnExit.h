#pragma once
// TOnExit: runs a cleanup when its scope is left, the normal way or by an
// exception: the try/finally of this code base.
//
// Left the normal way, a cleanup that raises raises from the scope, as a
// call written after the block would. While an exception leaves the scope,
// that first failure is the one that goes on: a cleanup raising then is
// not allowed to end the process, and its own failure is dropped.

#include <exception>
#include <utility>

namespace tabrix {

template <class F>
class TOnExit {
 public:
  explicit TOnExit(F fn) : FFn(std::move(fn)), FExceptions(std::uncaught_exceptions()) {}
  ~TOnExit() noexcept(false) {
    if (std::uncaught_exceptions() <= FExceptions) {
      FFn();
      return;
    }
    try {
      FFn();
    } catch (...) {
    }
  }
  TOnExit(const TOnExit&) = delete;
  TOnExit& operator=(const TOnExit&) = delete;

 private:
  F FFn;
  int FExceptions;
};

}  // namespace tabrix
