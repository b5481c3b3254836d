/*
 * Forwards the ICellReport operations to the owning report; the adapter that GetParams hands out
 * is kept, so every call answers the same collection.
 */
#include "render/CellReportInterface.h"

#include "render/CellReport.h"

namespace tabrix {

TCellReportInterface::~TCellReportInterface() {
  if (FAdapter) FAdapter->Detach();
}

HRESULT TCellReportInterface::QueryInterface(const TGUID& iid, void** object) {
  if (!object) return E_INVALIDARG;
  if (iid == IID_IUnknown || iid == IID_ICellReport) {
    *object = static_cast<ICellReport*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

TInterfacePtr<IStrings> TCellReportInterface::GetParams() {
  if (!FAdapter) {
    // Made on the first call only; FParams holds the interface reference and FAdapter the raw
    // pointer the destructor detaches.
    FAdapter = new TStringsAdapter(FReport->ResourceList());
    FParams = FAdapter;
  }
  return FParams;
}

void TCellReportInterface::AddFileRes(const WideString& resName, const WideString& fileName) {
  FReport->AddFileRes(resName, fileName);
}

void TCellReportInterface::AddPackRes(const WideString& packName) { FReport->AddPackRes(packName); }

void TCellReportInterface::SavePackage(const WideString& fileName) { FReport->SavePackage(fileName); }

}  // namespace tabrix
