/*
 * Tests a reference-counted cache of GDI font handles keyed by LOGFONTW. GetLogFontHandle and
 * GetFontHandle hand out one shared handle per logical font and raise its count; ReleaseFontHandle
 * lowers it and deletes the font at zero, except while LockFontCache holds the cache, when
 * zero-count entries stay until UnlockFontCache brings the lock count back to zero and purges
 * them. FreeFontCache deletes every font, and FontCacheRefCount gives -1 for a handle the cache
 * does not hold.
 */
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "foundation/FontCache.h"
#include "foundation/TextSettings.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

using testing::MakeLogFont;

// GDI reports OBJ_FONT only while the handle names a live font, so this tells deleted handles
// apart.
bool IsLive(HFONT font) { return GetObjectType(font) == OBJ_FONT; }

LOGFONTW LogFontOf(HFONT font) {
  LOGFONTW lf;
  // GetObjectW returns the number of bytes written, so a full LOGFONTW is expected.
  EXPECT_EQ(GetObjectW(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
  return lf;
}

// Every test starts and ends with an empty, unlocked cache.
class FontCacheTest : public ::testing::Test {
 protected:
  // Emptying first means entries left by another test cannot satisfy a lookup here.
  void SetUp() override {
    FreeFontCache();
    ASSERT_EQ(FontCacheLockCount(), 0);
  }
  void TearDown() override {
    EXPECT_EQ(FontCacheLockCount(), 0);
    FreeFontCache();
  }
};

TEST_F(FontCacheTest, OneHandlePerLogicalFontFreedWithTheLastRelease) {
  const LOGFONTW lf = MakeLogFont(u"Liberation Sans", -13);
  const HFONT a = GetLogFontHandle(lf);
  const HFONT b = GetLogFontHandle(lf);
  EXPECT_EQ(a, b);
  EXPECT_EQ(FontCacheRefCount(a), 2);
  EXPECT_EQ(FontCacheEntryCount(), 1u);
  ReleaseFontHandle(a);
  EXPECT_TRUE(IsLive(a));
  EXPECT_EQ(FontCacheRefCount(a), 1);
  ReleaseFontHandle(a);
  EXPECT_FALSE(IsLive(a));
  EXPECT_EQ(FontCacheRefCount(a), -1);
  EXPECT_EQ(FontCacheEntryCount(), 0u);
}

// Face names are compared with case, so two entries and two handles result.
TEST_F(FontCacheTest, FaceNamesDifferingInCaseAreDifferentFonts) {
  const HFONT upper = GetLogFontHandle(MakeLogFont(u"Liberation Sans", -13));
  const HFONT lower = GetLogFontHandle(MakeLogFont(u"liberation sans", -13));
  EXPECT_FALSE(upper == lower);
  EXPECT_EQ(FontCacheEntryCount(), 2u);
  ReleaseFontHandle(upper);
  ReleaseFontHandle(lower);
}

TEST_F(FontCacheTest, LockKeepsReleasedFontsUntilItReturnsToZero) {
  const LOGFONTW kept = MakeLogFont(u"Liberation Sans", -13);
  const LOGFONTW dropped = MakeLogFont(u"Liberation Serif", -16);
  LockFontCache();
  const HFONT held = GetLogFontHandle(kept);
  const HFONT released = GetLogFontHandle(dropped);
  ReleaseFontHandle(released);
  // Count 0 but still cached, and handed out again as it is.
  EXPECT_TRUE(IsLive(released));
  EXPECT_EQ(FontCacheRefCount(released), 0);
  const HFONT again = GetLogFontHandle(dropped);
  EXPECT_EQ(again, released);
  EXPECT_EQ(FontCacheRefCount(again), 1);
  ReleaseFontHandle(again);

  // Lock, lock, unlock leaves the counter at 1 and purges nothing.
  LockFontCache();
  UnlockFontCache();
  EXPECT_EQ(FontCacheLockCount(), 1);
  EXPECT_TRUE(IsLive(released));

  UnlockFontCache();
  EXPECT_EQ(FontCacheLockCount(), 0);
  // The purge deletes the count-0 font but keeps the held one, leaving one entry.
  EXPECT_FALSE(IsLive(released));
  EXPECT_TRUE(IsLive(held));
  EXPECT_EQ(FontCacheEntryCount(), 1u);
  ReleaseFontHandle(held);
  EXPECT_FALSE(IsLive(held));
}

TEST_F(FontCacheTest, UnlockWithoutLockGoesNegativeAndPurgesNothing) {
  const LOGFONTW lf = MakeLogFont(u"Liberation Sans", -13);
  LockFontCache();
  const HFONT font = GetLogFontHandle(lf);
  ReleaseFontHandle(font);
  UnlockFontCache();  // purges the font at count 0
  EXPECT_FALSE(IsLive(font));
  UnlockFontCache();
  EXPECT_EQ(FontCacheLockCount(), -1);
  // Locking again brings the counter back to 0 so TearDown's check passes.
  LockFontCache();
}

TEST_F(FontCacheTest, AHandleDeletedBehindTheCacheIsNeverHandedOutAgain) {
  const LOGFONTW lf = MakeLogFont(u"Liberation Sans", -13);
  const HFONT first = GetLogFontHandle(lf);
  // Deleted outside the cache; the next request gets a new font and both entries stay until a
  // purge.
  DeleteObject(first);
  const HFONT second = GetLogFontHandle(lf);
  EXPECT_FALSE(second == first);
  EXPECT_TRUE(IsLive(second));
  EXPECT_EQ(FontCacheEntryCount(), 2u);
  // The dead entry goes at the next purge; the live one stays.
  LockFontCache();
  UnlockFontCache();
  EXPECT_EQ(FontCacheEntryCount(), 1u);
  EXPECT_EQ(FontCacheRefCount(second), 1);
  ReleaseFontHandle(second);
}

TEST_F(FontCacheTest, ReleasingWhatTheCacheDoesNotHoldIsIgnored) {
  ReleaseFontHandle(HFONT());  // no cache yet
  const LOGFONTW lf = MakeLogFont(u"Liberation Sans", -13);
  // Made directly rather than through the cache, so releasing it changes nothing and the test
  // deletes it itself.
  const HFONT own = CreateFontIndirectW(&lf);
  const HFONT cached = GetLogFontHandle(lf);
  ReleaseFontHandle(own);
  EXPECT_TRUE(IsLive(own));
  EXPECT_EQ(FontCacheRefCount(cached), 1);
  DeleteObject(own);
  ReleaseFontHandle(cached);
}

TEST_F(FontCacheTest, FreeDeletesEveryFontAndALaterRequestStartsAnew) {
  const HFONT font = GetLogFontHandle(MakeLogFont(u"Liberation Sans", -13));
  FreeFontCache();
  EXPECT_FALSE(IsLive(font));
  EXPECT_EQ(FontCacheEntryCount(), 0u);
  const HFONT fresh = GetLogFontHandle(MakeLogFont(u"Liberation Sans", -13));
  EXPECT_TRUE(IsLive(fresh));
  ReleaseFontHandle(fresh);
}

struct THeightCase {
  const char* name;
  int num;
  int den;
  LONG height;  // of a 10-point font on the 96-dpi screen: -13 unscaled
};

class FontHandleHeight : public FontCacheTest, public ::testing::WithParamInterface<THeightCase> {};

TEST_P(FontHandleHeight, RatioScalesOnlyWhenBothPartsAreSetAndDiffer) {
  const THeightCase& c = GetParam();
  TFont font;
  font.SetName(u"Arial");
  font.SetSize(10);
  const HDC screen = GetDC(nullptr);
  // The last two arguments are the ratio: 26/13 doubles -13 to -26, 10/13 gives -10, and a zero in
  // either part or equal parts leave -13.
  const HFONT handle = GetFontHandle(font, screen, 0, c.num, c.den);
  EXPECT_EQ(LogFontOf(handle).lfHeight, c.height);
  ReleaseFontHandle(handle);
  ReleaseDC(nullptr, screen);
}

INSTANTIATE_TEST_SUITE_P(Cases, FontHandleHeight,
                         ::testing::Values(THeightCase{"Default", 13, 13, -13}, THeightCase{"Double", 26, 13, -26},
                                           THeightCase{"Rounded", 10, 13, -10}, THeightCase{"NumZero", 0, 13, -13},
                                           THeightCase{"DenZero", 13, 0, -13}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FontCacheTest, OrientationCodesTurnTheFontInStepsOf90Degrees) {
  TFont font;
  font.SetName(u"Arial");
  const HDC screen = GetDC(nullptr);
  for (int code = 0; code < 4; ++code) {
    const HFONT handle = GetFontHandle(font, screen, code, 13, 13);
    const LOGFONTW lf = LogFontOf(handle);
    // Escapement and orientation are in tenths of a degree, so code 1 is 900 and code 3 is 2700.
    EXPECT_EQ(lf.lfEscapement, code * 900);
    EXPECT_EQ(lf.lfOrientation, code * 900);
    ReleaseFontHandle(handle);
  }
  ReleaseDC(nullptr, screen);
}

TEST_F(FontCacheTest, ScaledHeightIsTruncatedTowardZero) {
  TFont font;
  font.SetName(u"Arial");
  font.SetSize(10);
  const HDC screen = GetDC(nullptr);
  // Scale factor 1.5 with orientation code 1.
  const HFONT handle = GetScaledFontHandle(font, screen, 1.5, 1);
  const LOGFONTW lf = LogFontOf(handle);
  EXPECT_EQ(lf.lfHeight, -19);  // -13 x 1.5 = -19.5
  EXPECT_EQ(lf.lfEscapement, 900);
  ReleaseFontHandle(handle);
  ReleaseDC(nullptr, screen);
}

}  // namespace
}  // namespace tabrix
