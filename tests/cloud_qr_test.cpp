#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <qrcodegen.hpp>

#include "cloud/pairing.hpp"

namespace kerno {
namespace {

// The matrix as a binary PGM: 4 light modules of quiet zone, 8 pixels per module.
void write_pgm(const QrMatrix& qr, const std::filesystem::path& path) {
  constexpr int kQuiet = 4;
  constexpr int kScale = 8;
  const int side = (qr.size + 2 * kQuiet) * kScale;
  std::ofstream out(path, std::ios::binary);
  out << "P5\n" << side << " " << side << "\n255\n";
  for (int py = 0; py < side; ++py) {
    for (int px = 0; px < side; ++px) {
      int x = px / kScale - kQuiet;
      int y = py / kScale - kQuiet;
      bool dark = x >= 0 && y >= 0 && x < qr.size && y < qr.size &&
                  qr.modules[static_cast<size_t>(y) * static_cast<size_t>(qr.size) + static_cast<size_t>(x)] == 1;
      out.put(dark ? '\0' : '\xff');
    }
  }
}

std::string run_and_capture(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  ::pclose(pipe);
  return output;
}

// The error correction level in the format information beside the top-left
// finder: the top two of its 15 bits after unmasking with 0x5412 (Medium is 0).
int error_correction_bits(const QrMatrix& qr) {
  auto module = [&](int x, int y) {
    return qr.modules[static_cast<size_t>(y) * static_cast<size_t>(qr.size) + static_cast<size_t>(x)];
  };
  int bits = 0;
  for (int i = 0; i <= 5; ++i) bits |= module(8, i) << i;
  bits |= module(8, 7) << 6;
  bits |= module(8, 8) << 7;
  bits |= module(7, 8) << 8;
  for (int i = 9; i < 15; ++i) bits |= module(14 - i, 8) << i;
  return (bits ^ 0x5412) >> 13;
}

TEST(PhonePageQr, DecodesBackToTheAddress) {
  std::string address = phone_playlist_url("https://kerno.example", Device{"K7Q2ZD", "4821"});
  auto qr = make_qr(address);
  ASSERT_TRUE(qr);
  ASSERT_EQ(qr->modules.size(), static_cast<size_t>(qr->size) * static_cast<size_t>(qr->size));

  auto folder = std::filesystem::temp_directory_path() /
                ("kerno-qr-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  auto image = folder / "qr.pgm";
  write_pgm(*qr, image);
  std::string decoded = run_and_capture("zbarimg --raw -q '" + image.string() + "' 2>/dev/null");
  std::filesystem::remove_all(folder);
  EXPECT_EQ(decoded, address + "\n");
}

TEST(PhonePageQr, StaysAtLevelMedium) {
  // A 43-byte address: an encoder free to raise the level would pick Quartile.
  std::string address = "https://kerno.example/playlist?code=A&pin=1";
  ASSERT_EQ(address.size(), 43u);
  for (const std::string& text : {address, std::string("x"), std::string(500, '7')}) {
    auto qr = make_qr(text);
    ASSERT_TRUE(qr) << text;
    EXPECT_EQ(error_correction_bits(*qr), 0) << text;
  }
  // The reading above tells levels apart: the boosting encoder lands on Quartile (3).
  auto boosted = qrcodegen::QrCode::encodeText(address.c_str(), qrcodegen::QrCode::Ecc::MEDIUM);
  QrMatrix reference{boosted.getSize(), {}};
  for (int y = 0; y < reference.size; ++y) {
    for (int x = 0; x < reference.size; ++x) reference.modules.push_back(boosted.getModule(x, y) ? 1 : 0);
  }
  EXPECT_EQ(error_correction_bits(reference), 3);
}

TEST(PhonePageQr, TooLongForAnyVersionGivesNothing) {
  // Version 40 at Medium holds 2331 bytes.
  EXPECT_TRUE(make_qr(std::string(2331, 'a')));
  EXPECT_FALSE(make_qr(std::string(2332, 'a')));
}

}  // namespace
}  // namespace kerno
