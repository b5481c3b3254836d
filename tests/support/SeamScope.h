#pragma once
// A process-wide seam (a form the report shows, a data-record access, the
// list of registered file formats...) set for the life of one scope
// object: the value it held before comes back at the scope's end, also when
// a failed assertion or an exception leaves the scope, so that no later
// test sees what this one installed. Main thread, as the seams themselves.
//
//   const testing::TSeamScope<TPrintSetupForm> form(SetPrintSetupForm, [](TPrintSetupFields&, bool) { ... });
//   const testing::TSeamScope<TDataRecordAccess*> access(DataRecordAccess, SetDataRecordAccess, &records);

#include <functional>
#include <type_traits>
#include <utility>

namespace tabrix::testing {

template <class T>
class TSeamScope {
 public:
  // A setter that answers what the seam held before.
  TSeamScope(T (*install)(T), std::type_identity_t<T> value)
      : FPut([install](T previous) { install(std::move(previous)); }), FPrevious(install(std::move(value))) {}
  // A getter and a setter that answers nothing.
  TSeamScope(T (*current)(), void (*install)(T), std::type_identity_t<T> value) : FPut(install), FPrevious(current()) {
    install(std::move(value));
  }
  ~TSeamScope() { FPut(std::move(FPrevious)); }
  TSeamScope(const TSeamScope&) = delete;
  TSeamScope& operator=(const TSeamScope&) = delete;

 private:
  std::function<void(T)> FPut;
  T FPrevious;
};

// Any start and end of a process-wide state, paired by one scope.
class TStateScope {
 public:
  TStateScope(const std::function<void()>& start, std::function<void()> end) : FEnd(std::move(end)) { start(); }
  ~TStateScope() { FEnd(); }
  TStateScope(const TStateScope&) = delete;
  TStateScope& operator=(const TStateScope&) = delete;

 private:
  std::function<void()> FEnd;
};

}  // namespace tabrix::testing
