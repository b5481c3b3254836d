/*
 * Builds an Exception's UTF-16 message and UTF-8 what() text together, and maps the exception in
 * flight to one of the system's own.
 */
#include "platform/vcl/system/Exceptions.h"

#include <new>

#include "platform/win/strings/CodePages.h"

namespace tabrix {

Exception::Exception(UnicodeString message) : FMessage(std::move(message)), FWhat(Utf16ToUtf8(FMessage)) {}

Exception::Exception(const char* utf8Message)
    : FMessage(Utf8ToUtf16(utf8Message ? utf8Message : "")), FWhat(utf8Message ? utf8Message : "") {}

Exception::~Exception() = default;

void TellCurrentException(const std::function<void(const Exception&)>& tell) {
  try {
    // Rethrows the current exception so the handlers below sort it by type.
    throw;
  } catch (const Exception& e) {
    tell(e);
  } catch (const std::bad_alloc&) {
    tell(EOutOfMemory(kOutOfMemoryText));
  } catch (const std::exception& e) {
    tell(Exception(e.what()));
  }
}

}  // namespace tabrix
