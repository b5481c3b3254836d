#pragma once
// TCellReportInterface: the report's ICellReport, four operations on its
// named documents. Owned by the report; adding and releasing references
// do nothing (both answer 0), so it lives exactly as long as the report.
//
// GetParams hands out one collection over the resource list (the same one
// at every call); when the report goes, a collection a client still holds
// answers as an empty one.

#include "document/CellInterfaces.h"

namespace tabrix {

class TCellReport;

class TCellReportInterface final : public ICellReport {
 public:
  explicit TCellReportInterface(TCellReport* report) : FReport(report) {}
  ~TCellReportInterface();
  TCellReportInterface(const TCellReportInterface&) = delete;
  TCellReportInterface& operator=(const TCellReportInterface&) = delete;

  HRESULT QueryInterface(const TGUID& iid, void** object) override;
  std::int32_t _AddRef() override { return 0; }
  std::int32_t _Release() override { return 0; }

  TInterfacePtr<IStrings> GetParams() override;
  void AddFileRes(const WideString& resName, const WideString& fileName) override;
  void AddPackRes(const WideString& packName) override;
  void SavePackage(const WideString& fileName) override;

 private:
  TCellReport* FReport;
  TStringsAdapter* FAdapter = nullptr;
  TInterfacePtr<IStrings> FParams;
};

}  // namespace tabrix
