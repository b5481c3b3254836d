/*
 * Tests enhanced metafiles. A page is recorded through TMetafileCanvas and played onto bitmaps,
 * then compared pixel by pixel with the same page drawn directly. Further tests cover EMF
 * streaming and lookup by extension, compaction, frames taken from the drawing when no size is
 * set, pictures drawn inside recordings, refusal of other data, and loading files from disk. The
 * first two tests run inside ExpectNoHandleLeak, so every GDI handle created within their lambdas
 * must be released by the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "HandleLeakCheck.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Metafile.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/metafile/EmfMetafile.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

// Packs a pixel as 0xRRGGBB to compare with hex literals. It converts the whole bitmap to a DIB on
// each call, which matters in the loops over every pixel.
std::uint32_t Rgb(const TBitmap& bitmap, int x, int y) {
  const TRgbQuad q = bitmap.ToDib().Pixel(x, y);
  return (q.Red << 16) | (q.Green << 8) | q.Blue;
}

// Draws the same small page on `canvas`: a red block, a blue frame, text.
void DrawPage(TCanvas* canvas) {
  // The same calls go to both canvases, so any difference in the pixels comes from the recording
  // and playback.
  canvas->Brush()->SetColor(clRed);
  canvas->FillRect(Rect(10, 10, 30, 30));
  canvas->Brush()->SetColor(clBlue);
  // FrameRect draws a one-pixel border in the brush colour, with the right and bottom edges
  // exclusive. That makes (40,20) and (79,39) blue, while (60,20) and (80,40) stay white.
  canvas->FrameRect(Rect(40, 10, 80, 40));
  // A clear brush keeps the text from painting a background box.
  canvas->Brush()->SetStyle(bsClear);
  canvas->Font()->SetName(u"Arial");
  canvas->Font()->SetSize(10);
  canvas->Font()->SetColor(clBlack);
  canvas->TextOut(10, 50, u"Tabrix");
}

TEST(Metafile, RecordedPagePlaysBackLikeTheDirectDrawing) {
  test::ExpectNoHandleLeak([] {
    TMetafile metafile;
    metafile.SetWidth(100);
    metafile.SetHeight(80);
    {
      TMetafileCanvas canvas(&metafile, nullptr);
      DrawPage(&canvas);
    }  // the canvas's end closes the recording into the metafile
    ASSERT_FALSE(metafile.Empty());
    EXPECT_EQ(metafile.Width(), 100);
    EXPECT_EQ(metafile.Height(), 80);
    EXPECT_EQ(metafile.MMWidth(), 2646);
    EXPECT_EQ(metafile.MMHeight(), 2117);

    TBitmap direct(100, 80);
    direct.SetPixelFormat(pf24bit);
    DrawPage(direct.Canvas());
    TBitmap played(100, 80);
    played.SetPixelFormat(pf24bit);
    // Draw plays the metafile back at its own size, from the top-left corner.
    played.Canvas()->Draw(0, 0, &metafile);

    EXPECT_EQ(Rgb(played, 20, 20), 0xFF0000u);
    EXPECT_EQ(Rgb(played, 40, 20), 0x0000FFu);
    EXPECT_EQ(Rgb(played, 79, 39), 0x0000FFu);
    EXPECT_EQ(Rgb(played, 80, 40), 0xFFFFFFu);
    EXPECT_EQ(Rgb(played, 60, 20), 0xFFFFFFu);
    int differences = 0, ink = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 100; ++x) {
        if (Rgb(played, x, y) != Rgb(direct, x, y)) ++differences;
        // Below row 45 only the text is drawn, so any non-white pixel there counts as text ink.
        if (y >= 45 && Rgb(played, x, y) != 0xFFFFFFu) ++ink;
      }
    EXPECT_EQ(differences, 0);
    EXPECT_GT(ink, 20);  // the text arrived

    // EMF bytes out and in again.
    TMemoryStream stream;
    metafile.SaveToStream(&stream);
    ASSERT_GT(stream.Size(), 88);
    // The EMF header carries its " EMF" signature at byte offset 40.
    EXPECT_EQ(stream.Bytes()[40], ' ');
    EXPECT_EQ(stream.Bytes()[41], 'E');
    stream.SetPosition(0);
    TPicture picture;
    // TPicture picks the graphic class from the content of the stream.
    picture.LoadFromStream(&stream);
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Graphic()->GraphicClass(), TMetafile::Class());
    EXPECT_EQ(GraphicExtension(TMetafile::Class()), u"emf");
    // The extension lookup ignores case, and WMF maps to TMetafile as well.
    EXPECT_EQ(FindGraphicClassByExtension(u"WMF"), TMetafile::Class());

    TMetafile copy;
    copy.Assign(&metafile);
    // Assign gives the copy a handle of its own, with the same size.
    EXPECT_NE(copy.Handle(), metafile.Handle());
    EXPECT_EQ(copy.Width(), 100);
  });
}

// A compacted metafile answers every use with the records it had, and each
// way of changing it drops the deflated copy.
TEST(Metafile, CompactedMetafileKeepsItsRecordsAndSizes) {
  struct Case {
    const char* name;
    // Uses the compacted metafile; answers its bytes afterwards (empty when
    // it is meant to be empty).
    std::function<std::vector<BYTE>(TMetafile&)> use;
    bool same;  // the answered bytes are the recorded ones
  };
  const auto bytes = [](HENHMETAFILE h) { return EnhMetaFileBytes(h); };
  const Case cases[] = {
      {"handle", [&](TMetafile& m) { return bytes(m.Handle()); }, true},
      {"compact twice",
       [&](TMetafile& m) {
         // Handle is called first, so the records are expanded before being compacted again twice;
         // they must still come back unchanged.
         m.Handle();
         m.Compact();
         m.Compact();
         return bytes(m.Handle());
       },
       true},
      {"assigned copy",
       [&](TMetafile& m) {
         TMetafile copy;
         copy.Assign(&m);
         return bytes(copy.Handle());
       },
       true},
      {"released",
       [&](TMetafile& m) {
         // ReleaseHandle hands ownership to the caller and leaves the metafile empty. The handle
         // must therefore be deleted here, or the leak check fails.
         const HENHMETAFILE h = m.ReleaseHandle();
         EXPECT_TRUE(m.Empty());
         std::vector<BYTE> b = bytes(h);
         DeleteEnhMetaFile(h);
         return b;
       },
       true},
      {"saved",
       [&](TMetafile& m) {
         TMemoryStream stream;
         m.SaveToStream(&stream);
         const auto* p = static_cast<const BYTE*>(stream.Memory());
         return std::vector<BYTE>(p, p + stream.Size());
       },
       true},
      {"cleared",
       [&](TMetafile& m) {
         // After Clear, Handle gives no records, so this case expects empty bytes.
         m.Clear();
         EXPECT_TRUE(m.Empty());
         return bytes(m.Handle());
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ExpectNoHandleLeak([&] {
      TMetafile metafile;
      metafile.SetWidth(100);
      metafile.SetHeight(80);
      {
        TMetafileCanvas canvas(&metafile, nullptr);
        DrawPage(&canvas);
      }
      const std::vector<BYTE> recorded = EnhMetaFileBytes(metafile.Handle());
      ASSERT_FALSE(recorded.empty());
      // Compacting must keep the reported physical size as well as the records.
      metafile.Compact();
      EXPECT_FALSE(metafile.Empty());
      EXPECT_EQ(metafile.MMWidth(), 2646);
      EXPECT_EQ(metafile.MMHeight(), 2117);
      const std::vector<BYTE> after = c.use(metafile);
      if (c.same)
        EXPECT_EQ(after, recorded);
      else
        EXPECT_TRUE(after.empty());
    });
  }
}

TEST(Metafile, WithoutASizeTheFrameComesFromTheDrawing) {
  TMetafile metafile;
  {
    TMetafileCanvas canvas(&metafile, nullptr);
    canvas.Brush()->SetColor(clRed);
    canvas.FillRect(Rect(0, 0, 50, 20));
  }
  // With no size set, the frame is the bounds of what was drawn: 50 by 20.
  EXPECT_EQ(metafile.Width(), 50);
  EXPECT_EQ(metafile.Height(), 20);
  // Drawn into a rectangle of its own size, it covers exactly that.
  TBitmap target(60, 30);
  target.SetPixelFormat(pf24bit);
  // Drawn at (5,5), the picture covers x 5 to 54 and y 5 to 24, so (55,24), (54,25) and (4,4) stay
  // white.
  target.Canvas()->Draw(5, 5, &metafile);
  EXPECT_EQ(Rgb(target, 5, 5), 0xFF0000u);
  EXPECT_EQ(Rgb(target, 54, 24), 0xFF0000u);
  EXPECT_EQ(Rgb(target, 55, 24), 0xFFFFFFu);
  EXPECT_EQ(Rgb(target, 54, 25), 0xFFFFFFu);
  EXPECT_EQ(Rgb(target, 4, 4), 0xFFFFFFu);
}

// Pictures drawn on a page metafile (as cells print their pictures) come
// back when the page is played: bitmaps, transparent bitmaps, alpha
// bitmaps and metafiles inside metafiles.
TEST(Metafile, PicturesDrawnOnARecordingComeBack) {
  // Each pixel of this 2 by 2 bitmap becomes a 5 by 5 square when stretched to 10 by 10. So (2,2)
  // is red, (7,2) is blue, and the bottom row, such as (5,7), is lime.
  TBitmap bitmap(2, 2);
  bitmap.SetPixelFormat(pf24bit);
  bitmap.Canvas()->SetPixel(0, 0, clRed);
  bitmap.Canvas()->SetPixel(1, 0, clBlue);
  bitmap.Canvas()->SetPixel(0, 1, clLime);
  bitmap.Canvas()->SetPixel(1, 1, clLime);

  TBitmap alpha(1, 1);
  alpha.SetPixelFormat(pf32bit);
  Byte* p = alpha.ScanLine(0);
  // A 32-bit scan line stores blue, green, red and alpha in that order. At alpha 255,
  // premultiplying leaves the colour unchanged.
  p[0] = 0, p[1] = 0, p[2] = 255, p[3] = 255;  // opaque red
  alpha.SetAlphaFormat(afPremultiplied);

  TMetafile inner;
  {
    TMetafileCanvas canvas(&inner, nullptr);
    canvas.Brush()->SetColor(clBlue);
    canvas.FillRect(Rect(0, 0, 10, 10));
  }

  TMetafile page;
  page.SetWidth(60);
  page.SetHeight(20);
  {
    TMetafileCanvas canvas(&page, nullptr);
    canvas.StretchDraw(Rect(0, 0, 10, 10), &bitmap);
    canvas.StretchDraw(Rect(20, 0, 30, 10), &alpha);
    // A metafile played inside the recording of another metafile.
    canvas.StretchDraw(Rect(40, 0, 50, 10), &inner);
  }
  TBitmap played(60, 20);
  played.SetPixelFormat(pf24bit);
  played.Canvas()->Draw(0, 0, &page);
  EXPECT_EQ(Rgb(played, 2, 2), 0xFF0000u);
  EXPECT_EQ(Rgb(played, 7, 2), 0x0000FFu);
  EXPECT_EQ(Rgb(played, 5, 7), 0x00FF00u);
  EXPECT_EQ(Rgb(played, 25, 5), 0xFF0000u);
  EXPECT_EQ(Rgb(played, 45, 5), 0x0000FFu);
  // The gap between the first two pictures is never drawn, so it stays white.
  EXPECT_EQ(Rgb(played, 15, 5), 0xFFFFFFu);
}

TEST(Metafile, RefusesOtherData) {
  const Byte placeable[] = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0, 0};
  TMemoryStream stream;
  stream.WriteBuffer(placeable, sizeof placeable);
  stream.SetPosition(0);
  TMetafile metafile;
  // Loading data that is not EMF raises and leaves the metafile empty.
  EXPECT_THROW(metafile.LoadFromStream(&stream), EInvalidGraphic);
  EXPECT_TRUE(metafile.Empty());
}

// Every metafile written by other programs loads as a picture by its
// signature and draws into a bitmap of its size (bounded) without harm.
TEST(Metafile, RealFilesLoadAndDrawAsPictures) {
  // TABRIX_TESTDATA_DIR is a build-time define, and the test is skipped when the folder is absent.
  const std::filesystem::path root = std::filesystem::path(TABRIX_TESTDATA_DIR) / "emf";
  if (!std::filesystem::is_directory(root)) GTEST_SKIP() << "no test data at " << root;
  int loaded = 0;
  // Only files in "corrupted" may raise while loading; a failure in any other folder breaks the
  // test.
  for (const char* folder : {"real", "generated", "corrupted"}) {
    if (!std::filesystem::is_directory(root / folder)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
      if (entry.path().extension() != ".emf") continue;
      SCOPED_TRACE(entry.path().string());
      TMemoryStream stream;
      try {
        stream.LoadFromFile(U(entry.path().string()));
        TPicture picture;
        picture.LoadFromStream(&stream);
        TGraphic* graphic = picture.Graphic();
        ASSERT_NE(graphic, nullptr);
        // Each side is clamped to between 1 and 160, so zero or very large frames still give a
        // small target bitmap.
        TBitmap target(std::clamp(graphic->Width(), 1, 160), std::clamp(graphic->Height(), 1, 160));
        target.Canvas()->StretchDraw(Rect(0, 0, target.Width(), target.Height()), graphic);
        ++loaded;
      } catch (const EInvalidGraphic&) {
        EXPECT_EQ(std::string(folder), "corrupted");
      }
    }
  }
  // More than 100 files must load and draw, so the test cannot pass on an almost empty data
  // folder.
  EXPECT_GT(loaded, 100);
}

}  // namespace
}  // namespace tabrix
