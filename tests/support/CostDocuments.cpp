#include "support/CostDocuments.h"

#include <utility>

#include "support/ZvkBuilder.h"

namespace tabrix::test {

std::string NestedChainsDocument(int chains, int depth) {
  ZvkDocument doc;
  doc.Width = 600;
  doc.Height = 300;
  doc.Root.Vertical = false;
  for (int k = 0; k < chains; ++k) {
    ZvkCell top;
    top.Offset = k * (600 / chains);
    ZvkCell* cell = &top;
    for (int level = 1; level < depth; ++level) {
      cell->Vertical = level % 2 == 1;
      cell->Children.emplace_back();
      cell = &cell->Children.back();
    }
    cell->Text = "deep " + std::to_string(k);
    doc.Root.Children.push_back(std::move(top));
  }
  return BuildZvk(doc);
}

std::string DoublingFormulasDocument(int links, int readers) {
  ZvkDocument doc;
  doc.Width = 300;
  doc.Height = 20 * (links + 1 + readers);
  doc.Root.Vertical = true;
  for (int i = 0; i <= links + readers; ++i) {
    ZvkCell row;
    row.Offset = 20 * i;
    if (i == 0) {
      row.Name = "A0";
      row.Text = "1";
    } else if (i <= links) {
      row.Name = "A" + std::to_string(i);
      row.Formula = "A" + std::to_string(i - 1) + "+A" + std::to_string(i - 1);
    } else {
      row.Name = "R" + std::to_string(i - links - 1);
      row.Formula = "A" + std::to_string(links);
    }
    doc.Root.Children.push_back(std::move(row));
  }
  return BuildZvk(doc);
}

}  // namespace tabrix::test
