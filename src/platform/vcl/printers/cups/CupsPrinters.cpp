#include "platform/vcl/printers/cups/CupsPrinters.h"

#include <cups/cups.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/vcl/printers/Printers.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

namespace {

// How long a request to the server may take before it counts as failed.
constexpr int kConnectTimeoutMs = 30000;
// How far, in hundredths of a millimetre, a paper's sides may differ from
// a size and still be that size (sizes stated in whole points are up to
// 0.2 mm off).
constexpr int kMediaTolerance = 100;

// One connection to the server the client library is set up for (a local
// socket or a host), closed with the scope.
class TCupsConnection {
 public:
  TCupsConnection()
      : FHttp(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectTimeoutMs,
                           nullptr)) {}
  ~TCupsConnection() {
    if (FHttp) httpClose(FHttp);
  }
  TCupsConnection(const TCupsConnection&) = delete;
  TCupsConnection& operator=(const TCupsConnection&) = delete;
  http_t* Http() const { return FHttp; }

 private:
  http_t* FHttp;
};

// The server's message on the last request.
UnicodeString ServerMessage() {
  const char* message = cupsLastErrorString();
  return Utf8ToUtf16(message && *message ? message : "The printing system refused the job");
}

int DotsPerInch(int value, ipp_res_t units) {
  return units == IPP_RES_PER_CM ? static_cast<int>(std::lround(value * 2.54)) : value;
}

// The printer name and instance ("name/instance") of a destination.
std::pair<std::string, std::string> SplitName(const UnicodeString& name) {
  const std::string utf8 = Utf16ToUtf8(name);
  const std::size_t slash = utf8.find('/');
  if (slash == std::string::npos) return {utf8, std::string()};
  return {utf8.substr(0, slash), utf8.substr(slash + 1)};
}

// The paper a destination prints on unless told otherwise: the one its own
// options name (an instance's, the user's), else the queue's default. The
// library's cupsGetDestMediaDefault is not asked: without a media option of
// the destination it answers its built-in Letter whatever the queue says.
// False when neither names a known size (the caller then takes A4, the
// paper of the regional settings).
bool DefaultMedia(http_t* http, cups_dest_t* dest, cups_dinfo_t* info, cups_size_t& size) {
  if (const char* own = cupsGetOption(CUPS_MEDIA, dest->num_options, dest->options))
    if (cupsGetDestMediaByName(http, dest, info, own, CUPS_MEDIA_FLAGS_DEFAULT, &size)) return true;
  if (ipp_attribute_t* queue = cupsFindDestDefault(http, dest, info, CUPS_MEDIA))
    if (const char* name = ippGetString(queue, 0, nullptr))
      return cupsGetDestMediaByName(http, dest, info, name, CUPS_MEDIA_FLAGS_DEFAULT, &size) != 0;
  return false;
}

// The paper of `width` by `length` (hundredths of a millimetre, within
// kMediaTolerance) that the destination lists among its media: one it
// offers, not a size made up within a custom range; one with margins before
// a borderless one, as the library's default choice. False when it lists
// none. (The library's own search by size is not asked: on a fresh
// destination description it can answer an unrelated listed size.)
bool ListedMedia(http_t* http, cups_dest_t* dest, cups_dinfo_t* info, int width, int length, cups_size_t& out) {
  bool found = false;
  const int count = cupsGetDestMediaCount(http, dest, info, 0);
  for (int i = 0; i < count; ++i) {
    cups_size_t size;
    if (!cupsGetDestMediaByIndex(http, dest, info, i, 0, &size)) continue;
    if (std::abs(size.width - width) > kMediaTolerance || std::abs(size.length - length) > kMediaTolerance) continue;
    const bool bordered = size.left > 0 || size.right > 0 || size.top > 0 || size.bottom > 0;
    if (!found || bordered) out = size;
    found = true;
    if (bordered) break;
  }
  return found;
}

// The media a job of pages laid out on `paper` asks for; empty when the
// destination has no such paper. Landscape pages take the paper turned a
// quarter (fed long edge first) when the destination lists that size: the
// server then leaves them as they are, and what it makes reads upright.
// Otherwise, and for portrait pages, the job takes the paper itself and the
// server turns landscape pages onto it, as a printer's driver does. A custom
// size of the turned paper is not asked for (on a physical printer it names
// a sheet nobody loaded), nor is an orientation: the pages already lie as
// they should, and the server would turn them once more (upside down on
// the turned paper, the same sheet as without on the paper itself).
std::string JobMedia(http_t* http, cups_dest_t* dest, const TPrinterMedia& paper, TPrinterOrientation orientation) {
  cups_dinfo_t* info = cupsCopyDestInfo(http, dest);
  if (!info) return std::string();
  std::string media;
  cups_size_t size;
  if (orientation == poLandscape && ListedMedia(http, dest, info, paper.Length, paper.Width, size))
    media = size.media;
  else if (cupsGetDestMediaBySize(http, dest, info, paper.Width, paper.Length, CUPS_MEDIA_FLAGS_DEFAULT, &size))
    media = size.media;
  cupsFreeDestInfo(info);
  return media;
}

void ReadDestinationInfo(http_t* http, cups_dest_t* dest, TPrinterDestination& out) {
  cups_dinfo_t* info = cupsCopyDestInfo(http, dest);
  if (!info) return;
  if (cups_size_t size; DefaultMedia(http, dest, info, size))
    out.Media = TPrinterMedia{size.width, size.length, size.left, size.top, size.right, size.bottom};
  if (ipp_attribute_t* res = cupsFindDestDefault(http, dest, info, "printer-resolution")) {
    int y = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    const int x = ippGetResolution(res, 0, &y, &units);
    out.ResolutionX = DotsPerInch(x, units);
    out.ResolutionY = DotsPerInch(y, units);
  }
  if (ipp_attribute_t* copies = cupsFindDestSupported(http, dest, info, CUPS_COPIES)) {
    int upper = 0;
    if (ippGetValueTag(copies) == IPP_TAG_RANGE)
      ippGetRange(copies, 0, &upper);
    else if (ippGetValueTag(copies) == IPP_TAG_INTEGER)
      upper = ippGetInteger(copies, 0);
    out.CopiesSupported = upper > 1;
  }
  cupsFreeDestInfo(info);
}

}  // namespace

std::vector<TPrinterDestination> TCupsPrinterBackend::Destinations() {
  std::vector<TPrinterDestination> result;
  TCupsConnection connection;
  if (!connection.Http()) return result;
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(connection.Http(), &dests);
  for (int i = 0; i < count; ++i) {
    cups_dest_t* dest = &dests[i];
    TPrinterDestination out;
    std::string name = dest->name;
    if (dest->instance) name += std::string("/") + dest->instance;
    out.Name = Utf8ToUtf16(name);
    out.IsDefault = dest->is_default != 0;
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    out.Processing = state && std::string_view(state) == std::to_string(IPP_PSTATE_PROCESSING);
    ReadDestinationInfo(connection.Http(), dest, out);
    result.push_back(std::move(out));
  }
  cupsFreeDests(count, dests);
  return result;
}

void TCupsPrinterBackend::Submit(const TPrinterDestination& destination, const UnicodeString& title, int copies,
                                 TPrinterOrientation orientation, std::span<const Byte> pdf) {
  TCupsConnection connection;
  http_t* http = connection.Http();
  if (!http) throw EPrinter(ServerMessage());
  const auto [printer, instance] = SplitName(destination.Name);
  const std::string jobTitle = Utf16ToUtf8(title);

  // The destination's saved options (those of its instance, the user's
  // defaults) go with the job, as the command-line clients send them.
  int optionCount = 0;
  cups_option_t* options = nullptr;
  if (cups_dest_t* dest = cupsGetNamedDest(http, printer.c_str(), instance.empty() ? nullptr : instance.c_str())) {
    for (int i = 0; i < dest->num_options; ++i)
      optionCount = cupsAddOption(dest->options[i].name, dest->options[i].value, optionCount, &options);
    // The paper the pages were laid out on (a chosen one, or the default).
    if (destination.Media.Width > 0 && destination.Media.Length > 0)
      if (const std::string media = JobMedia(http, dest, destination.Media, orientation); !media.empty())
        optionCount = cupsAddOption(CUPS_MEDIA, media.c_str(), optionCount, &options);
    cupsFreeDests(1, dest);
  }
  if (copies > 1) {
    optionCount = cupsAddOption(CUPS_COPIES, std::to_string(copies).c_str(), optionCount, &options);
    // Whole sets one after the other (2,3,2,3), as print dialogs ask by
    // default; the server would otherwise repeat each page (2,2,3,3).
    optionCount =
        cupsAddOption("multiple-document-handling", "separate-documents-collated-copies", optionCount, &options);
  }
  struct TOptions {
    int& Count;
    cups_option_t*& List;
    ~TOptions() { cupsFreeOptions(Count, List); }
  } freeOptions{optionCount, options};

  const int job = cupsCreateJob(http, printer.c_str(), jobTitle.c_str(), optionCount, options);
  if (job <= 0) throw EPrinter(ServerMessage());
  bool sent =
      cupsStartDocument(http, printer.c_str(), job, jobTitle.c_str(), CUPS_FORMAT_PDF, 1) == HTTP_STATUS_CONTINUE;
  sent =
      sent && cupsWriteRequestData(http, reinterpret_cast<const char*>(pdf.data()), pdf.size()) == HTTP_STATUS_CONTINUE;
  // The document request must be finished either way; only then does the
  // server answer with its verdict.
  const ipp_status_t status = cupsFinishDocument(http, printer.c_str());
  if (sent && status <= IPP_STATUS_OK_EVENTS_COMPLETE) return;
  const UnicodeString message = ServerMessage();
  cupsCancelJob2(http, printer.c_str(), job, 0);
  throw EPrinter(message);
}

}  // namespace tabrix
