// Streams deflated ahead of the save, on worker threads, must leave the file
// byte for byte as a save that deflates them one after another.
#include <gtest/gtest.h>
#include <sched.h>

#include <memory>
#include <string>
#include <vector>

#include "PdfTestSupport.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfImage.h"
#include "pdf/PdfStreamSealer.h"
#include "platform/vcl/graphics/Bitmap.h"

namespace tabrix {
namespace {

// Pages of lines (every third page draws nothing, so its content stream stays
// under the deflate threshold) and an image on every fourth page.
std::string BuildAndSave(bool sealEarly, bool pdf15) {
  pdftest::FixedClock clock;
  TPdfDocument doc;
  doc.SetGeneratePDF15File(pdf15);
  for (int page = 0; page < 24; ++page) {
    doc.AddPage();
    TPdfCanvas& c = doc.Canvas();
    if (page % 3 != 2) {
      for (int i = 0; i < 40 + page * 7; ++i) {
        c.MoveTo(static_cast<float>(i), static_cast<float>(page));
        c.LineTo(static_cast<float>(i * 3 % 500), static_cast<float>((i * 7 + page) % 800));
      }
      c.Stroke();
    }
    if (page % 4 == 0) {
      TBitmap bitmap(37 + page, 23);
      bitmap.SetPixelFormat(pf24bit);
      for (int y = 0; y < bitmap.Height(); ++y) {
        Byte* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width() * 3; ++x) row[x] = static_cast<Byte>((x * 13 + y * 7 + page) & 0xFF);
      }
      const std::string name = "img" + std::to_string(page);
      auto image = TPdfImage::CreateDirect(&doc, &bitmap);
      TPdfImage* stored = image.get();
      doc.AddXObject(name, std::move(image));
      if (sealEarly) doc.SealStreamLater(stored);
      c.DrawXObject(10, 10, 100, 60, name);
    }
    if (sealEarly) doc.SealStreamLater(c.Contents());
  }
  return pdftest::SaveToString(doc);
}

TEST(PdfStreamSealer, StreamsSealedEarlyOrAtTheSaveGiveTheSameFile) {
  for (bool pdf15 : {false, true}) {
    SCOPED_TRACE(pdf15 ? "PDF 1.5" : "PDF 1.4");
    const std::string atSave = BuildAndSave(/*sealEarly=*/false, pdf15);
    const std::string early = BuildAndSave(/*sealEarly=*/true, pdf15);
    EXPECT_EQ(early, atSave);
    EXPECT_NE(atSave.find("/Filter/FlateDecode"), std::string::npos);
  }
}

TEST(PdfStreamSealer, SealingKeepsOnlyTheStoredForm) {
  TPdfDocument doc;
  TPdfStream* big = doc.CreateStream();
  TPdfStream* small = doc.CreateStream();
  const std::string data(5000, 'z');
  big->Writer().Add(data);
  small->Writer().Add("0 0 m");
  big->Seal();
  small->Seal();
  EXPECT_TRUE(big->Sealed());
  EXPECT_EQ(big->Filter(), "FlateDecode");
  EXPECT_EQ(small->Filter(), "") << "short data is stored plain";

  TPdfMemoryStream m;
  TPdfWrite w(&m, doc.CodePage(), &doc);
  big->WriteBareValue(w);
  small->WriteBareValue(w);
  const std::string out = w.ToPDFString();
  const std::size_t start = out.find("\nstream\n") + 8;
  EXPECT_EQ(pdftest::Inflate(out.substr(start, out.find("\nendstream") - start)), data);
  EXPECT_NE(out.find("<</Length 5>>\nstream\n0 0 m\nendstream"), std::string::npos) << out;
}

TEST(PdfStreamSealer, DataAfterSealingFailsTheSave) {
  pdftest::FixedClock clock;
  TPdfDocument doc;
  doc.AddPage();
  doc.Canvas().Rectangle(1, 2, 3, 4);
  TPdfStream* contents = doc.Canvas().Contents();
  contents->Seal();
  doc.Canvas().Fill();  // too late: the stream is sealed
  TPdfMemoryStream m;
  EXPECT_THROW(doc.SaveToStream(m), EPdfInvalidOperation);
}

// More streams than the queue holds, on two threads, and the same on the
// calling thread: every one is sealed and keeps its own data.
TEST(PdfStreamSealer, AProducerFasterThanTheWorkersLosesNothing) {
  for (unsigned threads : {2u, 0u}) {
    SCOPED_TRACE(threads);
    TPdfDocument doc;
    std::vector<TPdfStream*> streams;
    std::vector<std::string> data;
    for (int i = 0; i < 60; ++i) {
      streams.push_back(doc.CreateStream());
      data.push_back(std::string(2000 + i * 311, static_cast<char>('a' + i % 26)) + std::to_string(i));
      streams.back()->Writer().Add(data.back());
    }
    TPdfStreamSealer sealer(threads);
    EXPECT_EQ(sealer.ThreadCount(), threads);
    for (std::size_t i = 0; i < streams.size(); i += 2) sealer.SealLater(streams[i]);
    if (threads == 0) {
      EXPECT_TRUE(streams[0]->Sealed()) << "sealed as it is handed over";
    }
    std::vector<TPdfStream*> rest;
    for (std::size_t i = 1; i < streams.size(); i += 2) rest.push_back(streams[i]);
    sealer.SealAll(rest);
    for (std::size_t i = 0; i < streams.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_TRUE(streams[i]->Sealed());
      TPdfMemoryStream m;
      TPdfWrite w(&m, doc.CodePage(), &doc);
      streams[i]->WriteBareValue(w);
      const std::string out = w.ToPDFString();
      const std::size_t start = out.find("\nstream\n") + 8;
      EXPECT_EQ(pdftest::Inflate(out.substr(start, out.find("\nendstream") - start)), data[i]);
    }
  }
}

// A process confined to one processor gets no worker (one could only take
// turns with the thread making the streams); with more, one stays for that
// thread.
TEST(PdfStreamSealer, DefaultWorkersFollowTheProcessorsTheThreadMayUse) {
  cpu_set_t original;
  ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
  std::vector<int> cpus;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &original)) cpus.push_back(c);
  struct Case {
    std::size_t processors;
    unsigned workers;
  };
  for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{3, 2}}) {
    if (c.processors > cpus.size()) continue;
    SCOPED_TRACE(c.processors);
    cpu_set_t set;
    CPU_ZERO(&set);
    for (std::size_t i = 0; i < c.processors; ++i) CPU_SET(cpus[i], &set);
    ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
    TPdfDocument doc;
    TPdfStream* stream = doc.CreateStream();
    stream->Writer().Add(std::string(3000, 'q'));
    TPdfStreamSealer sealer;
    sealer.SealLater(stream);
    sealer.Wait();
    EXPECT_EQ(sealer.ThreadCount(), c.workers);
    EXPECT_TRUE(stream->Sealed());
    EXPECT_EQ(stream->Filter(), "FlateDecode");
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
}

}  // namespace
}  // namespace tabrix
