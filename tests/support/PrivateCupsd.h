#pragma once
// A CUPS scheduler of a test's own: cupsd with a private configuration in a
// temporary folder (its own socket, no system service touched), stopped and
// waited for when the object goes, also when the test fails. Queues are
// added with lpadmin through it; CUPS_SERVER=Socket() points clients at it.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tabrix::testing {

constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kLpadmin = "/usr/sbin/lpadmin";
constexpr const char* kLpstat = "/usr/bin/lpstat";
// A PDF printer's driver, whose filter (pdftopdf) makes the copies a job
// asks for, so that the copies are in the device file.
constexpr const char* kPdfPrinterPpd = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";

class TPrivateCupsd {
 public:
  // Starts the scheduler in `root` (which must exist); Running() tells
  // whether it answers, Failure() why not.
  explicit TPrivateCupsd(const std::filesystem::path& root);
  ~TPrivateCupsd();
  TPrivateCupsd(const TPrivateCupsd&) = delete;
  TPrivateCupsd& operator=(const TPrivateCupsd&) = delete;

  bool Running() const { return FRunning; }
  const std::string& Failure() const { return FFailure; }
  const std::string& Socket() const { return FSocket; }
  std::vector<std::string> Env() const { return {"CUPS_SERVER=" + FSocket}; }
  std::string ErrorLog() const;
  // Adds an enabled queue printing with the driver `ppd` into the file
  // `device` (under root/out, which everyone may write); empty when that
  // worked, else lpadmin's complaint.
  std::string AddQueue(const std::string& name, const std::filesystem::path& device, const std::filesystem::path& ppd,
                       bool isDefault);
  // The same with the PDF printer's driver.
  std::string AddPdfQueue(const std::string& name, const std::filesystem::path& device, bool isDefault) {
    return AddQueue(name, device, kPdfPrinterPpd, isDefault);
  }

 private:
  void Start();

  std::filesystem::path FRoot;
  std::string FSocket;
  pid_t FPid = 0;
  bool FRunning = false;
  std::string FFailure;
};

}  // namespace tabrix::testing
