/*
 * Builds text from a format string and a list of TVarRec arguments, after the class library's
 * Format. Run copies plain text, and for each "%" reads an optional index, "-", width and
 * precision, with digits or "*" taken from the arguments, then a type letter. Convert turns the
 * next argument into text and Run pads it to the width. FNext is the shared argument cursor, moved
 * by "*", by each conversion and by an index. A bad specifier, a wrong argument kind or too few
 * arguments raises EConvertError naming the format; the AnsiString overloads convert through
 * UnicodeString both ways.
 */
#include "platform/vcl/format/Format.h"

#include <vector>

#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

namespace {

[[noreturn]] void RaiseFormat(std::u16string_view format, const char* text) {
  UnicodeString m = U(text);
  // Only the first "%s" of the message is replaced by the whole format string.
  size_t at = m.find(u"%s");
  if (at != UnicodeString::npos) m.replace(at, 2, format);
  throw EConvertError(m);
}

UnicodeString Ascii(const std::string& s) { return UnicodeString(s.begin(), s.end()); }

UnicodeString UnsignedHex(std::uint64_t value) {
  const char* hex = "0123456789ABCDEF";
  UnicodeString r;
  // do-while yields "0" for zero; digits are upper-case.
  do {
    r.insert(r.begin(), static_cast<char16_t>(hex[value & 15]));
    value >>= 4;
  } while (value != 0);
  return r;
}

// Zero-pads the digits of an integer text (after its sign) to `precision`.
UnicodeString PadDigits(UnicodeString text, int precision) {
  // "-42" padded to 5 gives "-00042"; a precision of 0 or less, or one already met, changes
  // nothing.
  bool negative = !text.empty() && text[0] == u'-';
  size_t digits = text.size() - (negative ? 1 : 0);
  if (precision > 0 && digits < static_cast<size_t>(precision))
    text.insert(negative ? 1 : 0, static_cast<size_t>(precision) - digits, u'0');
  return text;
}

struct Specifier {
  bool left = false;
  // -1 marks no width or precision given.
  int width = -1;
  int precision = -1;
  char16_t type = 0;
};

class Formatter {
 public:
  Formatter(std::u16string_view format, std::initializer_list<TVarRec> args, const TFormatSettings& settings)
      : FFormat(format), FArgs(args.begin(), args.end()), FSettings(settings) {}

  UnicodeString Run() {
    UnicodeString out;
    size_t i = 0;
    while (i < FFormat.size()) {
      char16_t c = FFormat[i];
      if (c != u'%') {
        out += c;
        ++i;
        continue;
      }
      ++i;
      if (i < FFormat.size() && FFormat[i] == u'%') {
        out += u'%';
        ++i;
        continue;
      }
      Specifier item;
      int number = -1;
      if (!ReadNumber(i, number)) Invalid();
      if (i < FFormat.size() && FFormat[i] == u':') {
        // "%:s" counts as index 0; the index sets where argument reading continues, for this and
        // later specifiers.
        if (number < 0) number = 0;
        FNext = static_cast<size_t>(number);
        ++i;
        number = -1;
        if (!ReadNumber(i, number)) Invalid();
      }
      // "-" is read only before any width, and the number after it is the width.
      if (number < 0 && i < FFormat.size() && FFormat[i] == u'-') {
        item.left = true;
        ++i;
        if (!ReadNumber(i, number)) Invalid();
      }
      item.width = number;
      if (i < FFormat.size() && FFormat[i] == u'.') {
        ++i;
        int p = -1;
        if (!ReadNumber(i, p)) Invalid();
        // A "." without digits means precision 0.
        item.precision = p < 0 ? 0 : p;
      }
      if (i >= FFormat.size()) Invalid();
      item.type = FFormat[i];
      // ASCII upper-case type letters act as lower case.
      if (item.type >= u'A' && item.type <= u'Z') item.type = static_cast<char16_t>(item.type + 32);
      ++i;
      UnicodeString text = Convert(item);
      // Width pads with spaces; precision is applied in Convert.
      if (item.width > 0 && text.size() < static_cast<size_t>(item.width)) {
        size_t pad = static_cast<size_t>(item.width) - text.size();
        if (item.left)
          text.append(pad, u' ');
        else
          text.insert(0, pad, u' ');
      }
      out += text;
    }
    return out;
  }

 private:
  [[noreturn]] void Invalid() const { RaiseFormat(FFormat, "Format '%s' invalid or incompatible with argument"); }

  const TVarRec& NextArg() {
    // "*" and conversions both take arguments through here.
    if (FNext >= FArgs.size()) RaiseFormat(FFormat, "No argument for format '%s'");
    return FArgs[FNext++];
  }

  // Digits or "*" at `i`; -1 when neither is there.
  bool ReadNumber(size_t& i, int& value) {
    if (i < FFormat.size() && FFormat[i] == u'*') {
      const TVarRec& a = NextArg();
      if (a.VType() != TVarRec::Kind::Integer && a.VType() != TVarRec::Kind::Int64) return false;
      std::int64_t v = a.AsInt();
      // Negative counts mean none, and counts above 100000 are capped at 100000.
      value = v < 0 ? -1 : v > 100000 ? 100000 : static_cast<int>(v);
      ++i;
      return true;
    }
    bool any = false;
    long long v = 0;
    while (i < FFormat.size() && FFormat[i] >= u'0' && FFormat[i] <= u'9') {
      // Further digits are still consumed, but the value stops growing once it reaches 100000.
      if (v < 100000) v = v * 10 + (FFormat[i] - u'0');
      any = true;
      ++i;
    }
    // Without digits, value stays as the caller set it.
    if (any) value = static_cast<int>(v);
    return true;
  }

  UnicodeString Convert(const Specifier& item) {
    const TVarRec& a = NextArg();
    bool isInt = a.VType() == TVarRec::Kind::Integer || a.VType() == TVarRec::Kind::Int64;
    switch (item.type) {
      case u'd':
        if (!isInt) Invalid();
        return PadDigits(IntToStr(a.AsInt()), item.precision);
      case u'u':
        if (!isInt) Invalid();
        if (a.VType() == TVarRec::Kind::Integer)
          return PadDigits(Ascii(std::to_string(static_cast<std::uint32_t>(a.AsInt()))), item.precision);
        return PadDigits(Ascii(std::to_string(static_cast<std::uint64_t>(a.AsInt()))), item.precision);
      case u'x': {
        if (!isInt) Invalid();
        std::uint64_t bits = a.VType() == TVarRec::Kind::Integer ? static_cast<std::uint32_t>(a.AsInt())
                                                                 : static_cast<std::uint64_t>(a.AsInt());
        return PadDigits(UnsignedHex(bits), item.precision);
      }
      case u'e':
      case u'f':
      case u'g':
      case u'n':
      case u'm': {
        double v;
        // Only Extended arguments are accepted for the float types, integers included.
        if (a.VType() == TVarRec::Kind::Extended)
          v = a.AsFloat();
        else
          Invalid();
        int p = item.precision;
        switch (item.type) {
          case u'e': return FloatToStrF(v, TFloatFormat::ffExponent, p < 0 ? 15 : p, 3, FSettings);
          // Fixed and number formats take 18 significant digits and 2 decimals by default;
          // currency defaults to the settings' CurrencyDecimals.
          case u'f': return FloatToStrF(v, TFloatFormat::ffFixed, 18, p < 0 ? 2 : p, FSettings);
          case u'g': return FloatToStrF(v, TFloatFormat::ffGeneral, p < 0 ? 15 : p, 3, FSettings);
          case u'n': return FloatToStrF(v, TFloatFormat::ffNumber, 18, p < 0 ? 2 : p, FSettings);
          default:
            return FloatToStrF(v, TFloatFormat::ffCurrency, 18, p < 0 ? FSettings.CurrencyDecimals : p, FSettings);
        }
      }
      case u's': {
        UnicodeString s;
        switch (a.VType()) {
          case TVarRec::Kind::UnicodeString: s = a.AsUnicode(); break;
          case TVarRec::Kind::AnsiString: s = AnsiToUnicode(a.AsAnsi()); break;
          case TVarRec::Kind::WideChar: s = UnicodeString(1, static_cast<char16_t>(a.AsInt())); break;
          case TVarRec::Kind::AnsiChar:
            s = UnicodeString(1, AnsiCharToWide(static_cast<unsigned char>(a.AsInt())));
            break;
          default: Invalid();
        }
        // For strings, precision is a maximum length.
        if (item.precision >= 0 && s.size() > static_cast<size_t>(item.precision))
          s.resize(static_cast<size_t>(item.precision));
        return s;
      }
      case u'p': {
        if (a.VType() != TVarRec::Kind::Pointer) Invalid();
        UnicodeString h = UnsignedHex(reinterpret_cast<std::uintptr_t>(a.AsPointer()));
        // Pointers show at least 16 hex digits.
        return PadDigits(h, 16);
      }
      default: Invalid();
    }
  }

  std::u16string_view FFormat;
  std::vector<TVarRec> FArgs;
  // A reference, so a Formatter must not outlive the settings it was given.
  const TFormatSettings& FSettings;
  size_t FNext = 0;
};

}  // namespace

UnicodeString Format(std::u16string_view format, std::initializer_list<TVarRec> args) {
  return Format(format, args, FormatSettings());
}

UnicodeString Format(std::u16string_view format, std::initializer_list<TVarRec> args, const TFormatSettings& settings) {
  return Formatter(format, args, settings).Run();
}

AnsiString Format(std::string_view format, std::initializer_list<TVarRec> args) {
  return Format(format, args, FormatSettings());
}

AnsiString Format(std::string_view format, std::initializer_list<TVarRec> args, const TFormatSettings& settings) {
  // The Ansi format goes to UnicodeString, and the result back to AnsiString.
  return UnicodeToAnsi(Format(std::u16string_view(AnsiToUnicode(format)), args, settings));
}

}  // namespace tabrix
