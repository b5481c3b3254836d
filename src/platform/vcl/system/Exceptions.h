#pragma once
// The exception hierarchy of the class library. Every failure the system
// raises derives from Exception; ClassName() answers the platform's class
// name, which the converter's log prints as "ClassName: Message".

#include <exception>
#include <functional>
#include <string>

#include "platform/base/SysTypes.h"

namespace tabrix {

class Exception : public std::exception {
 public:
  explicit Exception(UnicodeString message);
  explicit Exception(const char* utf8Message);
  ~Exception() override;

  virtual const char* ClassName() const { return "Exception"; }

  const UnicodeString& Message() const { return FMessage; }

  // The message as UTF-8, for std::exception users and test output.
  const char* what() const noexcept override { return FWhat.c_str(); }

 private:
  UnicodeString FMessage;
  std::string FWhat;
};

// Declares an exception class derived from `Base` whose ClassName() is its
// own name, e.g. TABRIX_DECLARE_EXCEPTION(EConvertError, Exception).
#define TABRIX_DECLARE_EXCEPTION(Name, Base)                 \
  class Name : public Base {                                 \
   public:                                                   \
    using Base::Base;                                        \
    const char* ClassName() const override { return #Name; } \
  }

TABRIX_DECLARE_EXCEPTION(EConvertError, Exception);
TABRIX_DECLARE_EXCEPTION(EAbort, Exception);
TABRIX_DECLARE_EXCEPTION(EOutOfMemory, Exception);
TABRIX_DECLARE_EXCEPTION(EIntError, Exception);
TABRIX_DECLARE_EXCEPTION(EDivByZero, EIntError);
TABRIX_DECLARE_EXCEPTION(ERangeError, EIntError);
TABRIX_DECLARE_EXCEPTION(EIntOverflow, EIntError);
TABRIX_DECLARE_EXCEPTION(EMathError, Exception);
TABRIX_DECLARE_EXCEPTION(EInvalidOp, EMathError);
TABRIX_DECLARE_EXCEPTION(EZeroDivide, EMathError);
TABRIX_DECLARE_EXCEPTION(EOverflow, EMathError);
TABRIX_DECLARE_EXCEPTION(EInvalidCast, Exception);
TABRIX_DECLARE_EXCEPTION(EInvalidPointer, Exception);
TABRIX_DECLARE_EXCEPTION(EAccessViolation, Exception);
TABRIX_DECLARE_EXCEPTION(EInvalidOperation, Exception);
TABRIX_DECLARE_EXCEPTION(ENotSupportedException, Exception);
TABRIX_DECLARE_EXCEPTION(EOSError, Exception);
TABRIX_DECLARE_EXCEPTION(EListError, Exception);
TABRIX_DECLARE_EXCEPTION(EStringListError, Exception);
TABRIX_DECLARE_EXCEPTION(EStreamError, Exception);
TABRIX_DECLARE_EXCEPTION(EFileStreamError, EStreamError);
TABRIX_DECLARE_EXCEPTION(EFCreateError, EFileStreamError);
TABRIX_DECLARE_EXCEPTION(EFOpenError, EFileStreamError);
TABRIX_DECLARE_EXCEPTION(EReadError, EStreamError);
TABRIX_DECLARE_EXCEPTION(EWriteError, EStreamError);
TABRIX_DECLARE_EXCEPTION(EInOutError, Exception);
TABRIX_DECLARE_EXCEPTION(EIniFileException, Exception);
TABRIX_DECLARE_EXCEPTION(EOleError, Exception);
TABRIX_DECLARE_EXCEPTION(EOleSysError, EOleError);
TABRIX_DECLARE_EXCEPTION(EInvalidGraphic, Exception);
TABRIX_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception);
TABRIX_DECLARE_EXCEPTION(EOutOfResources, EOutOfMemory);
TABRIX_DECLARE_EXCEPTION(EPrinter, Exception);

// The message of EOutOfMemory made from std::bad_alloc, wherever it is told.
inline constexpr char kOutOfMemoryText[] = "Out of memory";

// Calls `tell` with the exception in flight as one of the system's own: an
// Exception as it is, std::bad_alloc as EOutOfMemory with kOutOfMemoryText,
// any other standard exception as an Exception with its text. Anything else
// is thrown on. Only inside a catch block.
void TellCurrentException(const std::function<void(const Exception&)>& tell);

}  // namespace tabrix
