/*
 * Checks the font, pen and brush wrappers. Font sizes in points convert to pixel heights through
 * the font's pixels per inch. Each property must reach the logical description (LOGFONTW, LOGPEN,
 * LOGBRUSH) that the GDI handle is made from. A handle is remade only when a property it depends
 * on changes. Pens and brushes with equal descriptions share one handle, which is deleted when its
 * last holder lets go. Most tests run inside ExpectNoHandleLeak, so the second run of each body
 * must leave the GDI handle count unchanged.
 */
#include <gtest/gtest.h>

#include "HandleLeakCheck.h"
#include "platform/vcl/graphics/GraphicsObjects.h"
#include "platform/win/gdi/Gdi.h"

namespace tabrix {
namespace {

TEST(Font, SizeAndHeightFollowTheScreenResolution) {
  struct Case {
    int Points;
    int Height;
  } sizeToHeight[] = {{8, -11}, {9, -12}, {10, -13}, {12, -16}, {14, -19}, {72, -96}, {0, 0}};
  for (const Case& c : sizeToHeight) {
    TFont font;
    font.SetSize(c.Points);
    EXPECT_EQ(font.Height(), c.Height) << c.Points << " pt";
  }
  struct Back {
    int Height;
    int Points;
  } heightToSize[] = {{-11, 8}, {-13, 10}, {-14, 11}, {-15, 11}, {-16, 12}, {13, -10}};
  for (const Back& c : heightToSize) {
    TFont font;
    font.SetHeight(c.Height);
    EXPECT_EQ(font.Size(), c.Points) << c.Height << " px";
  }
}

TEST(Font, LogicalFontCarriesEveryProperty) {
  TFont font;
  EXPECT_EQ(font.Name(), u"Tahoma");
  EXPECT_EQ(font.Size(), 8);
  EXPECT_EQ(font.Color(), clWindowText);
  EXPECT_EQ(font.Charset(), DEFAULT_CHARSET);

  font.SetName(u"Arial");
  font.SetSize(10);
  font.SetStyle({fsBold, fsUnderline});
  font.SetCharset(RUSSIAN_CHARSET);
  font.SetPitch(fpFixed);
  font.SetOrientation(900);
  font.SetQuality(fqNonAntialiased);
  const LOGFONTW lf = font.LogFont();
  EXPECT_EQ(lf.lfHeight, -13);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfItalic, 0);
  EXPECT_EQ(lf.lfUnderline, 1);
  EXPECT_EQ(lf.lfStrikeOut, 0);
  EXPECT_EQ(lf.lfCharSet, RUSSIAN_CHARSET);
  EXPECT_EQ(lf.lfPitchAndFamily, FIXED_PITCH);
  EXPECT_EQ(lf.lfEscapement, 900);
  EXPECT_EQ(lf.lfOrientation, 900);
  EXPECT_EQ(lf.lfQuality, NONANTIALIASED_QUALITY);
  EXPECT_EQ(std::u16string(lf.lfFaceName), u"Arial");
  // The style set packs fsBold as 1 and fsUnderline as 4.
  EXPECT_EQ(font.Style().Bits(), 1 | 4);

  TFont copy;
  copy.Assign(&font);
  EXPECT_EQ(copy.LogFont().lfHeight, -13);
  EXPECT_EQ(copy.Style(), font.Style());
  // Assign copies the size in points, not the height, so at 300 pixels per inch 10 pt becomes 10 *
  // 300 / 72 = 41.67, so -42 px.
  TFont printer;
  printer.SetPixelsPerInch(300);
  printer.Assign(&font);
  EXPECT_EQ(printer.Size(), 10);
  EXPECT_EQ(printer.Height(), -42);

  // A name longer than the face field is cut, never overrun.
  font.SetName(std::u16string(40, u'x'));
  // lfFaceName holds 32 UTF-16 units including the terminator, so 31 characters survive.
  EXPECT_EQ(std::u16string(font.LogFont().lfFaceName).size(), 31u);
}

TEST(Font, HandleIsRemadeAfterAChangeAndOwnedByTheFont) {
  // The body runs twice: the first run may create lasting platform objects, and the second must
  // not add handles.
  test::ExpectNoHandleLeak([] {
    TFont font;
    int changes = 0;
    font.OnChange = [&](TObject* sender) {
      EXPECT_EQ(sender, &font);
      ++changes;
    };
    const HFONT first = font.Handle();
    ASSERT_TRUE(first);
    EXPECT_EQ(font.Handle(), first);
    LOGFONTW lf;
    ASSERT_GT(GetObjectW(first, sizeof lf, &lf), 0);
    // The default 8 pt font at 96 pixels per inch.
    EXPECT_EQ(lf.lfHeight, -11);

    font.SetColor(clRed);  // the colour is no part of the handle
    EXPECT_EQ(font.Handle(), first);
    font.SetStyle({fsItalic});
    const HFONT second = font.Handle();
    EXPECT_NE(second, first);
    // GetObjectType returns 0 for a handle that no longer names a GDI object.
    EXPECT_EQ(GetObjectType(first), 0u);  // the old one was deleted
    font.SetStyle({fsItalic});            // no change, no event
    // One change for the colour and one for the style; the repeated style adds none.
    EXPECT_EQ(changes, 2);

    // Taking over a handle reads its logical font.
    LOGFONTW other = font.LogFont();
    other.lfHeight = -20;
    other.lfWeight = FW_BOLD;
    other.lfItalic = 0;
    other.lfStrikeOut = 1;
    const HFONT adopted = CreateFontIndirectW(&other);
    font.SetHandle(adopted);
    EXPECT_EQ(font.Handle(), adopted);
    EXPECT_EQ(font.Height(), -20);
    EXPECT_EQ(font.Style(), (TFontStyles{fsBold, fsStrikeOut}));
    // The colour lives only in the wrapper, so adopting a handle keeps clRed.
    EXPECT_EQ(font.Color(), clRed);
  });  // the font deleted what it owned
}

TEST(PenAndBrush, HandlesDescribeTheProperties) {
  test::ExpectNoHandleLeak([] {
    TPen pen;
    pen.SetColor(clBtnFace);
    pen.SetWidth(3);
    pen.SetWidth(-1);  // ignored
    LOGPEN lp;
    ASSERT_GT(GetObjectW(pen.Handle(), sizeof lp, &lp), 0);
    EXPECT_EQ(lp.lopnWidth.x, 3);
    pen.SetWidth(1);
    pen.SetStyle(psDash);
    ASSERT_GT(GetObjectW(pen.Handle(), sizeof lp, &lp), 0);
    EXPECT_EQ(lp.lopnStyle, PS_DASH);
    // clBtnFace is a system colour; the pen stores its current RGB, not the TColor code.
    EXPECT_EQ(lp.lopnColor, ColorToRGB(clBtnFace));  // system colours resolved

    TBrush brush;
    brush.SetStyle(bsClear);
    LOGBRUSH lb;
    ASSERT_GT(GetObjectW(brush.Handle(), sizeof lb, &lb), 0);
    EXPECT_EQ(lb.lbStyle, BS_HOLLOW);
    brush.SetColor(clRed);  // a clear brush given a colour turns solid
    EXPECT_EQ(brush.Style(), bsSolid);
    ASSERT_GT(GetObjectW(brush.Handle(), sizeof lb, &lb), 0);
    EXPECT_EQ(lb.lbStyle, BS_SOLID);
    // A COLORREF holds red in its low byte, so pure red reads 0x0000FF.
    EXPECT_EQ(lb.lbColor, 0x0000FFu);
    brush.SetStyle(bsDiagCross);
    ASSERT_GT(GetObjectW(brush.Handle(), sizeof lb, &lb), 0);
    EXPECT_EQ(lb.lbStyle, BS_HATCHED);
    EXPECT_EQ(lb.lbHatch, static_cast<ULONG_PTR>(HS_DIAGCROSS));
  });
}

TEST(PenAndBrush, EqualDescriptionsShareOneHandleUntilTheLastGoes) {
  test::ExpectNoHandleLeak([] {
    // Counts are taken first because shared entries held outside this scope also count.
    const std::size_t brushesBefore = SharedBrushCount(), pensBefore = SharedPenCount();
    HBRUSH shared;
    {
      TBrush a, b;
      a.SetColor(clAqua);
      b.SetColor(clAqua);
      shared = a.Handle();
      EXPECT_EQ(b.Handle(), shared);
      EXPECT_EQ(SharedBrushCount(), brushesBefore + 1);

      // Changing one leaves the other's handle alive and drawing.
      a.SetColor(clYellow);
      EXPECT_NE(a.Handle(), shared);
      EXPECT_EQ(GetObjectType(shared), static_cast<DWORD>(OBJ_BRUSH));
      b.Assign(&a);  // the last holder of aqua lets go
      EXPECT_EQ(b.Handle(), a.Handle());
      // With no holder left, the aqua brush is deleted and its handle becomes invalid.
      EXPECT_EQ(GetObjectType(shared), 0u);

      // A clear brush is the stock hollow brush, whatever its colour.
      a.SetStyle(bsClear);
      EXPECT_EQ(a.Handle(), HBRUSH(GetStockObject(HOLLOW_BRUSH)));
      LOGBRUSH lb;
      ASSERT_GT(GetObjectW(a.Handle(), sizeof lb, &lb), 0);
      EXPECT_EQ(lb.lbStyle, BS_HOLLOW);

      // Hatches of one style and colour are shared too; another colour is not.
      TBrush h1, h2, h3;
      for (TBrush* h : {&h1, &h2, &h3}) h->SetStyle(bsCross);
      h3.SetColor(clRed);
      EXPECT_EQ(h1.Handle(), h2.Handle());
      EXPECT_NE(h1.Handle(), h3.Handle());

      TPen p1, p2, p3;
      p1.SetColor(clRed);
      p2.SetColor(clRed);
      p3.SetColor(clRed);
      p3.SetWidth(2);
      EXPECT_EQ(p1.Handle(), p2.Handle());
      EXPECT_NE(p1.Handle(), p3.Handle());
      p2.SetMode(pmXor);  // the mode is no part of the handle
      EXPECT_EQ(p1.Handle(), p2.Handle());
    }
    EXPECT_EQ(SharedBrushCount(), brushesBefore);
    EXPECT_EQ(SharedPenCount(), pensBefore);
  });
}

TEST(PenAndBrush, ASharedBrushSelectedIntoADcOutlivesOneHolder) {
  test::ExpectNoHandleLeak([] {
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_TRUE(dc);
    {
      TBrush keeper;
      keeper.SetColor(clLime);
      {
        TBrush user;
        user.SetColor(clLime);
        // user's brush stays selected in the DC after user is destroyed.
        SelectObject(dc, user.Handle());
      }
      // The other holder keeps the selected handle alive.
      EXPECT_EQ(GetObjectType(GetCurrentObject(dc, OBJ_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
      // Equal lime descriptions share one handle, so keeper's handle is the one still selected.
      EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), HGDIOBJ(keeper.Handle()));
      // The shared brush is swapped out before keeper goes, so it is no longer selected in the DC
      // when its last holder lets go and deletes it.
      SelectObject(dc, GetStockObject(WHITE_BRUSH));
    }
    DeleteDC(dc);
  });
}

TEST(PenAndBrush, PenModesMapToRasterOperations) {
  struct Case {
    TPenMode Mode;
    int Rop2;
  } cases[] = {{pmBlack, R2_BLACK},  {pmWhite, R2_WHITE},
               {pmNop, R2_NOP},      {pmNot, R2_NOT},
               {pmCopy, R2_COPYPEN}, {pmNotCopy, R2_NOTCOPYPEN},
               {pmXor, R2_XORPEN},   {pmNotXor, R2_NOTXORPEN},
               {pmMask, R2_MASKPEN}, {pmMergePenNot, R2_MERGEPENNOT}};
  // On failure the message names the mode's numeric value.
  for (const Case& c : cases) EXPECT_EQ(PenModeToRop2(c.Mode), c.Rop2) << c.Mode;
}

}  // namespace
}  // namespace tabrix
