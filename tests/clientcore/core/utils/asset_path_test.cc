// Finding the application's assets: names that stay inside the assets folder, the order of the folders, and
// the shipped tray icon and ringtone as the build puts them beside the programs.
#include "clientcore/core/utils/asset_path.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/test_environment.h"

namespace velmora {
namespace {

// Copies by length, not up to the first NUL, because PNG and WAV data contain zero bytes. A file
// that cannot be read gives an empty string, which the callers' size assertions then catch.
std::string readAll(const std::string& path) {
  gchar* bytes = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &bytes, &length, nullptr)) return {};
  std::string text(bytes, length);
  g_free(bytes);
  return text;
}

std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // The cast matters where char is signed: a byte of 0x80 or more would otherwise be sign-extended
  // and overwrite the higher bits. Bytes 00 00 00 40 give 64. The caller must make sure that four
  // bytes exist at the offset.
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

std::uint32_t littleEndian(const std::string& bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  // Runs from the last byte down to the first, so the byte at the offset ends up lowest: 22 56
  // gives 0x5622, which is 22050. A width above 4 would push the top bytes out of the result.
  for (std::size_t i = width; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

TEST(AssetPath, onlyPlainRelativeNamesAreAccepted) {
  // The name with a NUL needs its explicit length of 15, or the string would end at "icons/tray"
  // and test nothing. The last name holds only plain letters, so its length alone must get it
  // refused.
  const struct {
    std::string name;
    bool safe;
  } cases[] = {
      {"icons/tray_icon.png", true},
      {"audio/ringtone.wav", true},
      {"brand/velmora logo.svg", true},
      {"", false},
      {"/etc/passwd", false},
      {"../secret", false},
      {"icons/../../etc/passwd", false},
      {"icons/./tray_icon.png", false},
      {"icons//tray_icon.png", false},
      {"icons/", false},
      {"icons\\tray_icon.png", false},
      {std::string("icons/tray\0.png", 15), false},
      {"icons/tray\n.png", false},
      {"icons/\xff.png", false},
      {std::string(2000, 'a'), false},
  };
  for (const auto& c : cases) EXPECT_EQ(isSafeAssetName(c.name), c.safe) << c.name;
}

TEST(AssetPath, theFirstFolderThatHoldsTheAssetWins) {
  const std::string beside = testing::makeTempDir("beside");
  const std::string installed = testing::makeTempDir("installed");
  g_mkdir_with_parents((beside + "/icons").c_str(), 0700);
  g_mkdir_with_parents((installed + "/icons").c_str(), 0700);
  g_mkdir_with_parents((installed + "/audio").c_str(), 0700);
  // The contents play no part in the checks, which compare paths. The icon exists in both folders
  // and so shows the order; the ringtone exists only in the second and shows the fallback.
  ASSERT_TRUE(g_file_set_contents((beside + "/icons/tray_icon.png").c_str(), "b", -1, nullptr));
  ASSERT_TRUE(g_file_set_contents((installed + "/icons/tray_icon.png").c_str(), "i", -1, nullptr));
  ASSERT_TRUE(g_file_set_contents((installed + "/audio/ringtone.wav").c_str(), "i", -1, nullptr));
  const std::vector<std::string> folders = {beside, installed};

  EXPECT_EQ(findAsset("icons/tray_icon.png", folders), beside + "/icons/tray_icon.png");
  EXPECT_EQ(findAsset("audio/ringtone.wav", folders), installed + "/audio/ringtone.wav");
  EXPECT_EQ(findAsset("audio/none.wav", folders), std::nullopt);
  EXPECT_EQ(findAsset("icons", folders), std::nullopt) << "a folder is no asset";
  EXPECT_EQ(findAsset("../installed/audio/ringtone.wav", {beside + "/icons"}), std::nullopt);
}

TEST(AssetPath, theFoldersAreBesideTheProgramThenTheInstallation) {
  const std::vector<std::string> folders = assetFolders();
  // Stops the test here on a wrong count, as both entries are indexed below.
  ASSERT_EQ(folders.size(), 2u);
  // The link names the running test program itself. GLib hands over both strings, so each is freed
  // after use.
  gchar* program = g_file_read_link("/proc/self/exe", nullptr);
  gchar* folder = g_path_get_dirname(program);
  EXPECT_EQ(folders[0], std::string(folder) + "/assets");
  g_free(folder);
  g_free(program);
  EXPECT_TRUE(g_str_has_suffix(folders[1].c_str(), "/share/velmora/assets")) << folders[1];
}

TEST(AssetPath, theShippedTrayIconIsA64PixelSquarePng) {
  const std::optional<std::string> icon = assetPath("icons/tray_icon.png");
  ASSERT_TRUE(icon) << "the build did not put the assets beside the test programs";
  const std::string png = readAll(*icon);
  // The last field read, the height, fills bytes 20 to 23. Before it come the 8-byte signature,
  // the chunk length, the type at 12 and the width at 16.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(bigEndian(png, 16), 64u);
  EXPECT_EQ(bigEndian(png, 20), 64u);
}

TEST(AssetPath, theShippedRingtoneIsAFewSecondsOfMono16BitSound) {
  const std::optional<std::string> ringtone = assetPath("audio/ringtone.wav");
  ASSERT_TRUE(ringtone);
  const std::string wav = readAll(*ringtone);
  // The fixed offsets below hold only for a plain 44-byte header with the data chunk right after
  // the format chunk; a ringtone saved with an extra chunk between them would put other bytes at
  // offset 40.
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(littleEndian(wav, 20, 2), 1u) << "PCM";
  EXPECT_EQ(littleEndian(wav, 22, 2), 1u) << "mono";
  EXPECT_EQ(littleEndian(wav, 24, 4), 22050u);
  EXPECT_EQ(littleEndian(wav, 34, 2), 16u);
  // Data bytes divided by 22050 samples a second of 2 bytes each: 88200 bytes are 2 seconds. The
  // limits below therefore allow 44100 to 264600 bytes.
  const double seconds = littleEndian(wav, 40, 4) / (22050.0 * 2);
  EXPECT_GE(seconds, 1.0);
  EXPECT_LE(seconds, 6.0);
}

}  // namespace
}  // namespace velmora
