// A conversion library as the file-format registry names one: its save
// procedure receives the document's root as the automation interface of
// cells and writes the text of each top-level cell, one a line, as UTF-16
// into the file. Loaded by the tests with dlopen; it calls nothing of
// Tabrix but the interfaces' virtual methods.

#include <cstdio>
#include <string>

#include "document/CellInterfaces.h"

extern "C" __attribute__((visibility("default"))) void SaveTexts(tabrix::IUnknown* cell, const char16_t* fileName) {
  using namespace tabrix;
  ICell* root = nullptr;
  if (!cell || !fileName || cell->QueryInterface(IID_ICell, reinterpret_cast<void**>(&root)) != 0 || !root) return;
  std::u16string out;
  const std::int32_t count = root->GetCellCount();
  for (std::int32_t i = 0; i < count; ++i) {
    out += root->CellByIndex(i)->GetText();
    out += u'\n';
  }
  root->Release();
  std::string name;
  for (const char16_t* p = fileName; *p; ++p) name += static_cast<char>(*p);  // the tests' paths are ASCII
  if (FILE* file = std::fopen(name.c_str(), "wb")) {
    std::fwrite(out.data(), sizeof(char16_t), out.size(), file);
    std::fclose(file);
  }
}
