/*
 * Builds small cost documents by filling a ZvkDocument tree of ZvkCell rows and serializing it
 * with BuildZvk. The two report builders also attach a binding block from DataBinding, whose
 * columns hold one text per record for each stored field. ShareOfTotalSum reuses the Qty and Price
 * rules of those records, so a test can check the report's total against a number computed outside
 * the product.
 */
#include "support/CostDocuments.h"

#include <string>
#include <utility>
#include <vector>

#include "support/ZvkBuilder.h"

namespace tabrix::test {

std::string NestedChainsDocument(int chains, int depth) {
  ZvkDocument doc;
  doc.Width = 600;
  doc.Height = 300;
  doc.Root.Vertical = false;
  for (int k = 0; k < chains; ++k) {
    ZvkCell top;
    // Chains share the width evenly by integer division: 4 chains start at 0, 150, 300 and 450.
    top.Offset = k * (600 / chains);
    ZvkCell* cell = &top;
    // Adds depth - 1 descendants, so each chain holds depth cells; with depth 0 or 1 the text
    // lands on top itself.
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
  // Rows of 20 for A0, every link and every reader: links 3 and readers 2 give 6 rows, 120 high.
  doc.Height = 20 * (links + 1 + readers);
  doc.Root.Vertical = true;
  // With links 2 the rows are A0 = 1, A1 = A0+A0, A2 = A1+A1, then R0 and R1 each reading A2, so
  // A<links> evaluates to 2 to the power links.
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

namespace {

// Qty runs from 1 to 7 and Price from 1 to 13; ShareOfTotalSum uses the same two rules.
int Qty(int record) { return record % 7 + 1; }
int Price(int record) { return record % 13 + 1; }

// A stored datum holding `text` and no columns.
void PutTextDatum(std::string& out, const std::string& text) {
  PutInt(out, static_cast<std::int64_t>(text.size()));
  out += text;
  out += std::string("\x01\x00", 2);
}

// The binding block of a data cell 20 per record whose main cluster holds
// `columns` (one text per record each) and names `fields` in order.
std::string DataBinding(const std::vector<std::string>& fields, const std::vector<std::vector<std::string>>& columns) {
  std::string b;
  PutBool(b, true);  // repeats downwards
  PutInt(b, 20);     // record size
  PutBool(b, true);  // holds the main cluster
  PutBool(b, true);  // with its datum
  PutTextDatum(b, "");
  b.pop_back();  // the datum's column list is open again
  // Each column is framed by a flag, a 1 byte and a closing 0, with one text datum per record
  // inside; the 0 after the loop closes the column list.
  for (const auto& column : columns) {
    PutBool(b, true);
    b.push_back(1);
    for (const std::string& text : column) {
      PutBool(b, true);
      PutTextDatum(b, text);
    }
    b.push_back(0);
  }
  b.push_back(0);
  PutInt(b, 0);  // field index
  b.push_back(1);
  for (const std::string& name : fields) {
    PutStr(b, name);
    PutBool(b, false);  // a field keeps no datum of its own
    PutInt(b, 0);
    b += std::string("\x01\x00", 2);
  }
  b.push_back(0);
  return b;
}

ZvkCell Leaf(std::int32_t offset, const std::string& name, const std::string& formula) {
  ZvkCell c;
  c.Offset = offset;
  c.Name = name;
  c.Formula = formula;
  return c;
}

}  // namespace

std::string ShareOfTotalDocument(int records, bool share) {
  constexpr int kRow = 20;
  ZvkDocument doc;
  doc.Width = 400;
  doc.Height = kRow * (records + 2);
  doc.Root.Vertical = true;
  ZvkCell title;
  title.Text = share ? "Share of total" : "Totals";
  doc.Root.Children.push_back(title);

  ZvkCell data = Leaf(kRow, "Data", "");
  data.Vertical = false;
  data.Children = {Leaf(0, "Qty", ""), Leaf(80, "Price", ""), Leaf(160, "Sum", "Qty*Price")};
  std::vector<std::string> fields{"Qty", "Price", "Sum"};
  if (share) {
    data.Children.push_back(Leaf(260, "Share", "Sum*100/SUM!Data!Sum"));
    fields.push_back("Share");
  }
  // Only Qty and Price are stored per record; Sum and Share come from their formulas.
  std::vector<std::vector<std::string>> columns(2);
  for (int r = 0; r < records; ++r) {
    columns[0].push_back(std::to_string(Qty(r)));
    columns[1].push_back(std::to_string(Price(r)));
  }
  data.Binding = DataBinding(fields, columns);
  doc.Root.Children.push_back(std::move(data));

  ZvkCell summary;
  // The summary sits below the title and the records: with 3 records it starts at 80.
  summary.Offset = kRow * (records + 1);
  summary.Vertical = false;
  summary.Children = {Leaf(0, "", ""), Leaf(160, "Total", "SUM!Data!Sum")};
  summary.Children[0].Text = "Total";
  if (share) summary.Children.push_back(Leaf(260, "ShareTotal", "SUM!Data!Share"));
  doc.Root.Children.push_back(std::move(summary));
  return BuildZvk(doc);
}

std::string DoublingThroughRecordsDocument(int links) {
  ZvkDocument doc;
  doc.Width = 40 * links;
  doc.Height = 20 * (links + 2);
  doc.Root.Vertical = true;
  ZvkCell data = Leaf(0, "D", "");
  std::vector<std::string> fields;
  std::vector<std::vector<std::string>> columns;
  for (int i = 1; i <= links; ++i) {
    fields.push_back("N" + std::to_string(i));
    columns.push_back({"L" + std::to_string(i - 1)});
    data.Children.push_back(Leaf(40 * (i - 1), fields.back(), ""));
  }
  data.Binding = DataBinding(fields, columns);
  doc.Root.Children.push_back(std::move(data));
  // N<i> stores the text L<i-1>, so L<i> doubles L<i-1>: with links 3, L3 evaluates to 8.
  for (int i = 0; i <= links; ++i) {
    const std::string n = "N" + std::to_string(i);
    ZvkCell link = Leaf(20 * (i + 1), "L" + std::to_string(i), i == 0 ? "" : "SUM!D!" + n + "+SUM!D!" + n);
    if (i == 0) link.Text = "1";
    doc.Root.Children.push_back(std::move(link));
  }
  return BuildZvk(doc);
}

long long ShareOfTotalSum(int records) {
  long long sum = 0;
  for (int r = 0; r < records; ++r) sum += static_cast<long long>(Qty(r)) * Price(r);
  return sum;
}

}  // namespace tabrix::test
