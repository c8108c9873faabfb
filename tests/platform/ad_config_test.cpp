/*
 * Checks how the ad configuration is read, both from the shipped file and from texts written in
 * the tests. Parsing gives a result with either a config or an error message, so a test looks at
 * config before it uses the values. The failing cases pin the wording that leads a person to the
 * mistake: the file name first, then the path of the field. The last tests cover a missing file, a
 * reload that fails while a config is in use, and input of extreme size.
 */
#include "platform/ads/ad_config.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/core/log.h"
#include "platform/ads/ad_mediation.h"
#include "platform/temp_dir.h"

namespace {

using platform::AdKind;
using platform::BannerPosition;
using platform::BannerSize;
using platform::VideoAvailability;

TEST(AdConfig, ShippedFileHasThePlacementsTheGameUses) {
  // The macro has to expand to a string literal, as it is joined to the path at compile time.
  const auto result = platform::loadAdConfig(BROADSIDE_SOURCE_DIR "/content/ads.json");
  ASSERT_TRUE(result.config) << result.error;
  const platform::AdConfig& config = *result.config;
  // The game asks for placements by kind and number, so removing or renumbering one in the file
  // fails here. The index is printed to tell which one is gone.
  for (int i = 0; i <= 5; ++i) EXPECT_TRUE(config.find(AdKind::Interstitial, i)) << i;
  EXPECT_TRUE(config.find(AdKind::RewardedVideo, 6));
  EXPECT_TRUE(config.find(AdKind::Banner, 4));  // the rectangle banner's default index
  EXPECT_TRUE(config.find(AdKind::Banner, 0));  // the main menu's top-banner request
  EXPECT_DOUBLE_EQ(config.behaviour.videoSeconds, 3);
}

TEST(AdConfig, ReadsEveryFieldAndFillsBannerDefaults) {
  // Banner 3 and interstitial 3 share a number on purpose: a placement is identified by kind and
  // index together. Banner 7 leaves out position and size to show the defaults, bottom and
  // standard.
  const auto result = platform::parseAdConfig(R"({
    "interstitialSeconds": 2.5,
    "rewardedVideo": {"availability": "fillRate", "seconds": 4, "loadSeconds": 1.5,
                      "fillRate": 0.25, "seed": 42},
    "placements": [
      {"index": 3, "kind": "banner", "name": "b3", "position": "topRight", "size": "rectangle"},
      {"index": 3, "kind": "interstitial", "name": "i3"},
      {"index": 7, "kind": "banner", "name": "b7"}
    ]})",
                                              "ads.json");
  ASSERT_TRUE(result.config) << result.error;
  const platform::AdConfig& c = *result.config;
  EXPECT_DOUBLE_EQ(c.behaviour.interstitialSeconds, 2.5);
  EXPECT_EQ(c.behaviour.videoAvailability, VideoAvailability::FillRate);
  EXPECT_DOUBLE_EQ(c.behaviour.videoSeconds, 4);
  EXPECT_DOUBLE_EQ(c.behaviour.loadSeconds, 1.5);
  EXPECT_DOUBLE_EQ(c.behaviour.fillRate, 0.25);
  EXPECT_EQ(c.behaviour.seed, 42u);
  ASSERT_TRUE(c.find(AdKind::Banner, 3));
  EXPECT_EQ(c.find(AdKind::Banner, 3)->position, BannerPosition::TopRight);
  EXPECT_EQ(c.find(AdKind::Banner, 3)->size, BannerSize::Rectangle);
  EXPECT_EQ(c.find(AdKind::Interstitial, 3)->name, "i3");
  EXPECT_EQ(c.find(AdKind::Banner, 7)->position, BannerPosition::Bottom);
  EXPECT_EQ(c.find(AdKind::Banner, 7)->size, BannerSize::Standard);
  // The number 3 exists for two other kinds, but that must not satisfy a search for a rewarded
  // video.
  EXPECT_FALSE(c.find(AdKind::RewardedVideo, 3));
}

struct Malformed {
  const char* text;
  const char* expected;  // fragment of the message after the file name
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of Malformed. A
// failing case is then shown by its expected message.
void PrintTo(const Malformed& m, std::ostream* os) { *os << m.expected; }

class AdConfigMalformed : public testing::TestWithParam<Malformed> {};

TEST_P(AdConfigMalformed, NamesTheFileAndTheField) {
  // The name given here is used for messages; the text itself comes from the first argument.
  const auto result = platform::parseAdConfig(GetParam().text, "content/ads.json");
  EXPECT_FALSE(result.config);
  EXPECT_EQ(result.error.rfind("content/ads.json: ", 0), 0u) << result.error;
  EXPECT_NE(result.error.find(GetParam().expected), std::string::npos) << result.error;
}

// Paths count list entries from 0, so for a duplicate the second entry, placements[1], is blamed
// and the message quotes the name of the first. The case with "nmae" also lacks a name, yet the
// unknown field must be reported, as that shows the typing mistake. The text "3" is not accepted
// as a number. The cases have no names of their own and are numbered by position, so inserting one
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdConfigMalformed,
    testing::Values(
        Malformed{"{\"placements\": [", "not valid JSON"},
        Malformed{"[]", "field \"(top level)\": expected an object"},
        Malformed{"{}", "field \"placements\": missing"},
        Malformed{R"({"placements": {}})", "field \"placements\": expected a list"},
        Malformed{R"({"placements": [3]})", "field \"placements[0]\": expected an object"},
        Malformed{R"({"placements": [{"kind": "banner", "name": "a"}]})",
                  "field \"placements[0].index\": missing"},
        Malformed{R"({"placements": [{"index": -1, "kind": "banner", "name": "a"}]})",
                  "field \"placements[0].index\": expected a whole number from 0"},
        Malformed{R"({"placements": [{"index": 1.5, "kind": "banner", "name": "a"}]})",
                  "field \"placements[0].index\""},
        Malformed{R"({"placements": [{"index": 1, "name": "a"}]})",
                  "field \"placements[0].kind\": missing"},
        Malformed{R"({"placements": [{"index": 1, "kind": "popup", "name": "a"}]})",
                  "field \"placements[0].kind\": expected one of \"interstitial\""},
        Malformed{R"({"placements": [{"index": 1, "kind": "icon", "name": ""}]})",
                  "field \"placements[0].name\": expected a non-empty text"},
        Malformed{R"({"placements": [{"index": 1, "kind": "icon", "nmae": "a"}]})",
                  "field \"placements[0].nmae\": unknown field"},
        Malformed{R"({"placements": [{"index": 1, "kind": "interstitial", "name": "a",
                                      "position": "top"}]})",
                  "field \"placements[0].position\": only banners"},
        Malformed{R"({"placements": [{"index": 1, "kind": "banner", "name": "a",
                                      "size": "huge"}]})",
                  "field \"placements[0].size\": expected one of"},
        Malformed{R"({"placements": [{"index": 0, "kind": "banner", "name": "a"},
                                     {"index": 0, "kind": "banner", "name": "b"}]})",
                  "field \"placements[1].index\": banner 0 is already configured (\"a\")"},
        Malformed{R"({"placements": [], "interstitialSeconds": -1})",
                  "field \"interstitialSeconds\""},
        Malformed{R"({"placements": [], "rewardedVideo": {"availability": "sometimes"}})",
                  "field \"rewardedVideo.availability\""},
        Malformed{R"({"placements": [], "rewardedVideo": {"fillRate": 1.5}})",
                  "field \"rewardedVideo.fillRate\""},
        Malformed{R"({"placements": [], "rewardedVideo": {"seconds": "3"}})",
                  "field \"rewardedVideo.seconds\": expected a number"}));

TEST(AdConfig, MissingFileIsAnErrorNamingIt) {
  // A fresh directory in which no ads.json has been written.
  platform_test::TempDir dir;
  const auto result = platform::loadAdConfig(dir / "ads.json");
  EXPECT_FALSE(result.config);
  EXPECT_NE(result.error.find((dir / "ads.json").string() + ": cannot be read"), std::string::npos)
      << result.error;
}

TEST(AdConfig, FailedLoadKeepsThePlacementsInUse) {
  // The mediation object is shared by the whole process, so the test resets it before and after to
  // stay independent of its neighbours.
  platform::AdMediation::reset();
  auto& sdk = platform::AdMediation::instance();
  // loadConfig returns the error, so false means success here.
  ASSERT_FALSE(sdk.loadConfig(BROADSIDE_SOURCE_DIR "/content/ads.json"));
  platform_test::TempDir dir;
  platform_test::writeFile(dir / "ads.json", R"({"placements": [{"index": "x"}]})");

  const auto error = sdk.loadConfig(dir / "ads.json");

  ASSERT_TRUE(error);
  EXPECT_NE(error->find("ads.json: field \"placements[0].index\""), std::string::npos) << *error;
  // Placement 6 comes from the first load. The broken file must be rejected as a whole before
  // anything in use is replaced.
  EXPECT_TRUE(sdk.config().find(AdKind::RewardedVideo, 6));
  platform::AdMediation::reset();
}

}  // namespace

TEST(AdConfig, DeepNestingAndHugeValuesGiveAShortMessage) {
  // 100000 open brackets could exhaust the stack of a parser that recurses without a limit. The
  // text has no placements either, yet the depth must be what is reported.
  const std::string deep =
      R"({"interstitialSeconds": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
  const auto nested = platform::parseAdConfig(deep, "content/ads.json");
  EXPECT_FALSE(nested.config);
  EXPECT_EQ(nested.error, "content/ads.json: nested deeper than 32 levels");
  // About a million characters stand where a number belongs. The limit of 300 checks that the
  // message does not quote the whole value, and the failure output is cut to the same length.
  const std::string huge = R"({"interstitialSeconds": ")" + std::string(1 << 20, 'x') + "\"}";
  const auto wide = platform::parseAdConfig(huge, "content/ads.json");
  EXPECT_FALSE(wide.config);
  EXPECT_LT(wide.error.size(), 300u) << wide.error.substr(0, 300);
}
