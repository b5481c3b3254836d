/*
 * Tests the conversion between graphics and the stream blobs that cells store. It covers the
 * graphic class chosen from a file extension, saving a graphic to a blob and loading it back, and
 * the marked blob form: three '!' bytes, then an 8-bit extension string naming the class, then the
 * picture. It also covers a cell loading its picture from a blob or from a file. Null or too-small
 * input gives null instead of raising.
 */
#include <gtest/gtest.h>

#include <vector>

#include "RecordingControl.h"
#include "document/PictureBlob.h"
#include "foundation/StreamPrimitives.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/IconImage.h"
#include "platform/vcl/graphics/JpegImage.h"
#include "platform/vcl/graphics/Metafile.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/strings/CodePages.h"
#include "support/TempFolder.h"

namespace tabrix {
namespace {

TEST(PictureBlob, ClassesByExtension) {
  struct Case {
    const char* extension;
    TGraphicClass cls;
  } cases[] = {
      {"wmf", TMetafile::Class()},  {"EMF", TMetafile::Class()},  {"bmp", TBitmap::Class()}, {"Ico", TIcon::Class()},
      {"jpg", TJPEGImage::Class()}, {"png", TJPEGImage::Class()}, {"", TJPEGImage::Class()},
  };
  // Matching ignores case. Any extension that is not a metafile, bitmap or icon one, the empty
  // extension included, falls back to the JPEG class.
  for (const Case& c : cases) EXPECT_EQ(GraphicClassByExtension(c.extension), c.cls) << c.extension;
}

TEST(PictureBlob, BitmapsTravelAsPlainBmpAndMarkedBlobsNameTheirClass) {
  TBitmap bitmap(5, 2);
  std::unique_ptr<TMemoryStream> blob = SaveGraphic(&bitmap);
  ASSERT_TRUE(blob);
  ASSERT_GT(blob->Size(), 2);
  // An unmarked bitmap blob is the plain BMP file form, recognised by its leading 'BM'.
  EXPECT_EQ(blob->Memory()[0], 'B');
  EXPECT_EQ(blob->Memory()[1], 'M');
  std::unique_ptr<TGraphic> back = LoadGraphic(blob.get());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GraphicClass(), TBitmap::Class());
  EXPECT_EQ(back->Width(), 5);

  // The same bitmap behind a "!!!bmp" mark.
  TMemoryStream marked;
  const Byte mark[3] = {33, 33, 33};
  marked.Write(mark, 3);
  StreamWriteAnsiStr(&marked, "bmp");
  marked.Write(blob->Memory(), static_cast<Longint>(blob->Size()));
  // The extension after the mark chooses the class that reads the remaining bytes, so the same BMP
  // bytes load as a bitmap here.
  back = LoadGraphic(&marked);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Height(), 2);

  // An unknown extension reads the rest as JPEG, which these bytes are not.
  TMemoryStream wrong;
  wrong.Write(mark, 3);
  StreamWriteAnsiStr(&wrong, "xyz");
  wrong.Write(blob->Memory(), static_cast<Longint>(blob->Size()));
  EXPECT_THROW(LoadGraphic(&wrong), Exception);

  TMemoryStream tiny;
  tiny.Write("BM123", 5);
  // Five bytes are too few to be a picture, so LoadGraphic answers null rather than raising; a
  // null stream gets the same answer.
  EXPECT_EQ(LoadGraphic(&tiny), nullptr);
  EXPECT_EQ(LoadGraphic(nullptr), nullptr);
  EXPECT_EQ(SaveGraphic(static_cast<TGraphic*>(nullptr)), nullptr);
}

TEST(PictureBlob, CellsLoadAndSaveTheirPictureAsBlobs) {
  test::TRecordingControl control;
  TCell* cell = control.Root();
  EXPECT_EQ(SaveGraphic(cell), nullptr);
  TBitmap bitmap(3, 4);
  std::unique_ptr<TMemoryStream> blob = SaveGraphic(&bitmap);
  control.Notices.clear();
  cell->LoadPictureFromStream(blob.get());
  ASSERT_NE(cell->Graphic(), nullptr);
  EXPECT_EQ(cell->Graphic()->Height(), 4);
  // Loading a picture reaches the control as exactly one ncChanged notice.
  EXPECT_EQ(control.Codes(), std::vector<TCellNotifyCode>{ncChanged});
  std::unique_ptr<TMemoryStream> again = SaveGraphic(cell);
  ASSERT_TRUE(again);
  // Saving the cell again gives back the exact bytes it loaded, so a bitmap passes through a load
  // and a save unchanged.
  EXPECT_EQ(again->Bytes(), blob->Bytes());
}

TEST(PictureBlob, CellsLoadPictureFilesByExtension) {
  testing::TempFolder folder;
  TBitmap bitmap(6, 7);
  const auto bmp = folder / "p.bmp";
  bitmap.SaveToFile(Utf8ToUtf16(bmp.string()));
  const auto odd = folder / "p.xyz";
  // The same BMP bytes under an extension that maps to the JPEG class.
  testing::WriteFileBytes(odd, testing::ReadFileBytes(bmp));

  test::TRecordingControl control;
  TCell* cell = control.Root();
  cell->LoadPictureFromFile(Utf8ToUtf16((folder / "missing.bmp").string()));
  // A missing file leaves the cell without a picture and raises nothing.
  EXPECT_EQ(cell->Graphic(), nullptr);
  cell->LoadPictureFromFile(Utf8ToUtf16(bmp.string()));
  ASSERT_NE(cell->Graphic(), nullptr);
  EXPECT_EQ(cell->Graphic()->Width(), 6);
  // The .xyz bytes are read as JPEG, which fails and raises.
  EXPECT_THROW(cell->LoadPictureFromFile(Utf8ToUtf16(odd.string())), Exception);
  EXPECT_EQ(cell->Graphic(), nullptr);  // the old picture went first
}

}  // namespace
}  // namespace tabrix
