#include "saver/where/city_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/unicode/text.h"

namespace marquo {
namespace {

// A small table in the file's form, with the lines the reader must skip.
constexpr const char* FIXTURE =
    "Seoul\t서울\tソウル\t\tSeúl\tSeoul\tKR\t37.566\t126.9784\n"
    "Zurich\t취리히\tチューリッヒ\tZürich\tZúrich\tCanton of Zurich\tCH\t47.36667\t8.55\n"
    "\n"
    "Eight\t\t\t\t\tRegion\tXX\t1.0\n"               // 8 fields
    "Spaced\t\t\t\t\tRegion\tXX\t 37.5\t127.0\n"     // a space before the latitude
    "Carriage\t\t\t\t\tRegion\tXX\t37.5\t126.9\r\n"  // CR before the LF
    "Ten\t\t\t\t\tRegion\tXX\t37.5\t126.9\textra\n"  // 10 fields
    "Word\t\t\t\t\tRegion\tXX\tnorth\t126.9\n"       // not a number
    "Seosan\t서산\t\t\t\tSouth Chungcheong\tKR\t36.78167\t126.45222\n"
    "Seoksu\t석수\t\t\t\tGyeonggi-do\tKR\t37.4\t126.9\n"
    "Busan\t부산\t釜山\t\t\tBusan\tKR\t35.10278\t129.04028\n"
    "Sankt Gallen\t장크트갈렌\t\tSt. Gallen\t\tSaint Gallen\tCH\t47.42391\t9.37477\n"
    "Zurich\t\t\t\t\tIllinois\tUS\t42.19\t-88.09\n";

CityTable fixture(std::size_t* skipped = nullptr) {
  return CityTable::fromText(FIXTURE, skipped);
}

std::vector<std::string> englishNames(const std::vector<WhereCity>& cities) {
  std::vector<std::string> names;
  for (const WhereCity& city : cities) names.push_back(city.names[0]);
  return names;
}

TEST(CityTable, KeepsWellFormedRowsInFileOrderAndSkipsTheRest) {
  std::size_t skipped = 0;
  const CityTable table = fixture(&skipped);
  EXPECT_EQ(skipped, 5u);
  EXPECT_EQ(englishNames(table.cities()), (std::vector<std::string>{"Seoul", "Zurich", "Seosan", "Seoksu",
                                                                    "Busan", "Sankt Gallen", "Zurich"}));
  const WhereCity& zurich = table.cities()[1];
  EXPECT_EQ(zurich.names[3], "Zürich");
  EXPECT_EQ(zurich.region, "Canton of Zurich");
  EXPECT_EQ(zurich.country, "CH");
  EXPECT_DOUBLE_EQ(zurich.lat, 47.36667);
  EXPECT_DOUBLE_EQ(zurich.lon, 8.55);
  EXPECT_TRUE(CityTable::fromText("").cities().empty());
}

TEST(CityTable, SearchListsPrefixHitsBeforeContainsHits) {
  const CityTable table = fixture();
  struct Case {
    const char* text;
    std::vector<std::string> found;
  };
  const Case cases[] = {
      {"  zur\t", {"Zurich", "Zurich"}},  // trimmed and folded: a prefix hit
      {"ZÜR", {"Zurich", "Zurich"}},
      {"ｚｕｒ", {"Zurich", "Zurich"}},              // full-width letters
      {"rich", {"Zurich", "Zurich"}},                // contains hits
      {"san", {"Sankt Gallen", "Seosan", "Busan"}},  // the later prefix hit first
      {"서", {"Seoul", "Seosan"}},                   // 석수 does not start with the syllable 서
      {"ソウ", {"Seoul"}},
      {"st. g", {"Sankt Gallen"}},
      {"   ", {}},
      {"", {}},
      {"Illinois", {}},  // regions are not searched
      {"KR", {}},        // nor countries
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(englishNames(table.search(c.text)), c.found);
  }
  EXPECT_EQ(englishNames(table.search("san", 2)), (std::vector<std::string>{"Sankt Gallen", "Seosan"}));
}

TEST(CityTable, SearchStopsAtTheLimitOfPrefixHits) {
  std::string text = "Baa\t\t\t\t\tR\tXX\t1\t1\n";  // an earlier contains hit
  for (int index = 1; index <= 10; ++index) text += "Aa" + std::to_string(index) + "\t\t\t\t\tR\tXX\t1\t1\n";
  const CityTable table = CityTable::fromText(text);
  EXPECT_EQ(englishNames(table.search("aa")),
            (std::vector<std::string>{"Aa1", "Aa2", "Aa3", "Aa4", "Aa5", "Aa6", "Aa7", "Aa8"}));
  EXPECT_EQ(englishNames(table.search("a", 3)), (std::vector<std::string>{"Aa1", "Aa2", "Aa3"}));
}

TEST(CityTable, NearestScalesLongitudeAndKeepsTheEarlierRowOnATie) {
  const CityTable table = CityTable::fromText(
      "West\t\t\t\t\tR\tXX\t60\t-1\n"
      "East\t\t\t\t\tR\tXX\t60\t1\n"
      "North\t\t\t\t\tR\tXX\t61.5\t0\n");
  // At 60° a degree of longitude counts half: West and East lie 0.5 away, North 1.5.
  EXPECT_EQ(table.nearest(60, 0)->names[0], "West");
  EXPECT_EQ(table.nearest(60, 0.1)->names[0], "East");
  EXPECT_EQ(table.nearest(61.2, 0)->names[0], "North");
  // No wrap at ±180°: -179 is far from 179.
  const CityTable dateLine = CityTable::fromText("Far\t\t\t\t\tR\tXX\t0\t179\nNear\t\t\t\t\tR\tXX\t0\t0\n");
  EXPECT_EQ(dateLine.nearest(0, -179)->names[0], "Near");
  EXPECT_FALSE(CityTable().nearest(0, 0).has_value());
}

TEST(CityTable, NamesFollowTheInterfaceLanguage) {
  const CityTable table = fixture();
  const WhereCity& seoul = table.cities()[0];
  const WhereCity& zurich = table.cities()[1];
  struct Case {
    const char* lang;
    const char* seoul;
    const char* zurich;
  };
  const Case cases[] = {{"en", "Seoul", "Zurich"}, {"ko", "서울", "취리히"}, {"ja", "ソウル", "チューリッヒ"},
                        {"de", "Seoul", "Zürich"},  // no German name: English
                        {"es", "Seúl", "Zúrich"},  {"fr", "Seoul", "Zurich"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    EXPECT_EQ(seoul.name(c.lang), c.seoul);
    EXPECT_EQ(zurich.name(c.lang), c.zurich);
  }
  EXPECT_EQ(table.cities()[3].name("ja"), "Seoksu");  // an empty Japanese name
  EXPECT_EQ(seoul.full("ko"), "서울, KR");            // its region is its English name
  EXPECT_EQ(zurich.full("de"), "Zürich, Canton of Zurich, CH");
}

TEST(CityTable, LocalizesTheEndpointsPlaceLabel) {
  const CityTable table = fixture();
  struct Case {
    const char* label;
    const char* lang;
    const char* shown;
  };
  const Case cases[] = {
      {"Zurich, CH", "de", "Zürich"},
      {"ZÜRICH (Kreis 1), Zurich, CH", "ko", "취리히"},  // detail cut, name folded
      {"Zurich, Illinois, US", "ko", "Zurich"},          // that Zurich has no Korean name
      {"Zurich, DE", "de", "Zurich, DE"},                // no Zurich in that country
      {"Atlantis, CH", "de", "Atlantis, CH"},
      {"Seoul", "ko", "Seoul"},  // no country part: the whole label is the code too
      {"", "ko", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(table.localized(c.label, c.lang), c.shown);
  }
}

TEST(CityTable, TheGeneratedTableHoldsTheLargestCitiesFirst) {
  std::ifstream in(std::string(MARQUO_BUNDLE_RESOURCES) + "/cities.tsv", std::ios::binary);
  ASSERT_TRUE(in);
  std::ostringstream text;
  text << in.rdbuf();
  ASSERT_TRUE(unicode::isValidUTF8(text.str()));
  std::size_t skipped = 1;
  const CityTable table = CityTable::fromText(text.str(), &skipped);
  EXPECT_EQ(skipped, 0u);
  EXPECT_GT(table.cities().size(), 20000u);
  EXPECT_LT(table.cities().size(), 40000u);
  const std::vector<WhereCity> seoul = table.search("Seoul", 1);
  ASSERT_EQ(seoul.size(), 1u);
  EXPECT_EQ(seoul[0].names[1], "서울특별시");
  EXPECT_EQ(seoul[0].names[4], "Seúl");
  EXPECT_EQ(seoul[0].names[3], "");  // the German name is the English one
  EXPECT_EQ(seoul[0].country, "KR");
  EXPECT_NEAR(seoul[0].lat, 37.57, 0.05);
  EXPECT_NEAR(seoul[0].lon, 126.98, 0.05);
  const std::vector<WhereCity> zurich = table.search("zürich", 1);
  ASSERT_EQ(zurich.size(), 1u);
  EXPECT_EQ(zurich[0].names[0], "Zurich");
  EXPECT_EQ(zurich[0].names[3], "Zürich");
  EXPECT_EQ(zurich[0].country, "CH");
  EXPECT_EQ(table.nearest(47.37, 8.54)->names[0], "Zurich");
  EXPECT_EQ(table.localized("Zurich, CH", "ko"), "취리히");
  // Largest first: the first rows are cities of many millions, Seoul among the first hundred.
  std::size_t seoulRow = 0;
  while (table.cities()[seoulRow].names[0] != "Seoul") ++seoulRow;
  EXPECT_LT(seoulRow, 100u);

  // The data's credit and licence travel with it.
  std::ifstream creditFile(std::string(MARQUO_BUNDLE_RESOURCES) + "/cities-credit.txt");
  std::ostringstream credit;
  credit << creditFile.rdbuf();
  EXPECT_NE(credit.str().find("GeoNames (https://www.geonames.org), CC BY 4.0"), std::string::npos);
  EXPECT_NE(credit.str().find("Attribution 4.0 International"), std::string::npos);
}

}  // namespace
}  // namespace marquo
