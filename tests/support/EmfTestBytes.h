#pragma once
// A small byte builder for hand-made metafiles in tests. It knows nothing of
// the product's reader or recorder, so that a wrong layout in one of them
// cannot be agreed upon by the other.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace tabrix::test {

class TEmfBytes {
 public:
  // Starts a record; End() patches its size.
  TEmfBytes& Begin(std::uint32_t type) {
    FStart = FBytes.size();
    U32(type).U32(0);
    return *this;
  }
  TEmfBytes& End() {
    Patch(FStart + 4, static_cast<std::uint32_t>(FBytes.size() - FStart));
    ++FRecords;
    return *this;
  }
  TEmfBytes& U32(std::uint32_t v) { return Raw(&v, 4); }
  TEmfBytes& I32(std::int32_t v) { return Raw(&v, 4); }
  TEmfBytes& U16(std::uint16_t v) { return Raw(&v, 2); }
  TEmfBytes& I16(std::int16_t v) { return Raw(&v, 2); }
  TEmfBytes& U8(std::uint8_t v) { return Raw(&v, 1); }
  TEmfBytes& F32(float v) { return Raw(&v, 4); }
  TEmfBytes& Ints(std::initializer_list<std::int32_t> vs) {
    for (std::int32_t v : vs) I32(v);
    return *this;
  }
  TEmfBytes& Text16(const std::u16string& s) {
    for (char16_t c : s) U16(c);
    return *this;
  }
  TEmfBytes& Pad4() {
    while (FBytes.size() % 4) FBytes.push_back(0);
    return *this;
  }
  TEmfBytes& Raw(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    FBytes.insert(FBytes.end(), b, b + n);
    return *this;
  }
  void Patch(std::size_t at, std::uint32_t v) { std::memcpy(FBytes.data() + at, &v, 4); }
  std::size_t Here() const { return FBytes.size(); }
  std::size_t RecordStart() const { return FStart; }
  std::uint32_t Records() const { return FRecords; }
  std::vector<std::uint8_t>& Bytes() { return FBytes; }

  // A header of 108 bytes (no description) with the given bounds; Finish()
  // fills in its size, record count and handle count.
  TEmfBytes& Header(std::int32_t right = 100, std::int32_t bottom = 100) {
    Begin(1);
    Ints({0, 0, right, bottom});                 // bounds
    Ints({0, 0, right * 26, bottom * 26});       // frame, 0.01 mm
    U32(0x464D4520).U32(0x10000).U32(0).U32(0);  // signature, version, bytes, records
    U16(1).U16(0);                               // handles, reserved
    U32(0).U32(0).U32(0);                        // description, palette
    Ints({1920, 1440, 508, 381});                // device, millimetres
    U32(0).U32(0).U32(0);                        // pixel format, OpenGL
    Ints({508000, 381000});                      // micrometres
    return End();
  }
  TEmfBytes& Eof() {
    Begin(14).U32(0).U32(16).U32(20);
    return End();
  }
  // Patches the header's totals; call once, after the last record.
  std::vector<std::uint8_t> Finish(std::uint16_t handles = 1) {
    Patch(48, static_cast<std::uint32_t>(FBytes.size()));
    Patch(52, FRecords);
    std::memcpy(FBytes.data() + 56, &handles, 2);
    return FBytes;
  }

 private:
  std::vector<std::uint8_t> FBytes;
  std::size_t FStart = 0;
  std::uint32_t FRecords = 0;
};

// The test data folder of metafiles written by other programs; empty when it
// is not there (callers GTEST_SKIP with a message).
inline std::filesystem::path EmfTestDataDir() {
  std::filesystem::path dir = std::filesystem::path(TABRIX_TESTDATA_DIR) / "emf";
  return std::filesystem::is_directory(dir) ? dir : std::filesystem::path();
}

// Every file of `sub` (real, generated, corrupted) with the extension ".emf",
// in name order.
std::vector<std::filesystem::path> EmfTestFiles(const char* sub);
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);

}  // namespace tabrix::test
